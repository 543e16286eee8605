// File blocks: a loaded data file, or a piece of one, held from the file
// buffer cache. Releasing a block keeps its data cached, so the next request
// for the same file number and offset is served from memory.
#pragma once
#include <cstdint>

// One loaded piece. It is always in exactly one directory chain (the open
// chain while held, the cached chain while released) and in exactly one
// global list (the in-use list or the released-data list). Each back link is
// the address of the pointer that points at the entry.
struct FileCacheEntry {
    uint16_t fileNumber = 0;
    uint32_t offset = 0;
    FileCacheEntry* dirNext = nullptr;
    FileCacheEntry** dirBack = nullptr;
    FileCacheEntry* next = nullptr;
    FileCacheEntry** back = nullptr;
    uint32_t size = 0;
    uint8_t* data = nullptr;   // null until loaded
    int32_t carried = -1;      // nothing reads it back
};

// A load parser: runs once, right after the file is read, with the addresses
// of the data pointer and of the size. It may rewrite the data in place or
// replace the buffer with one from operator new (the old one is then freed).
using LoadParser = void (*)(uint8_t** data, uint32_t* size);

inline constexpr uint32_t DefaultLoadOffset = 0;
inline constexpr uint32_t DefaultLoadLength = 0x7FFFFFFF;  // the whole file
inline constexpr LoadParser DefaultLoadParser = nullptr;

class FileBlock {
public:
    FileBlock() = default;
    // Loads file `fileNumber`, or the piece of at most `maxLength` bytes at
    // `offset`; a length of at least the file's size loads the whole file
    // from its start. Directory 0xFF gives an empty buffer of `maxLength`.
    explicit FileBlock(uint16_t fileNumber, LoadParser parser = DefaultLoadParser,
                       uint32_t maxLength = DefaultLoadLength, uint32_t offset = DefaultLoadOffset);
    // Hands the piece back to the cache; the data stays cached.
    ~FileBlock();
    FileBlock(const FileBlock&) = delete;
    FileBlock& operator=(const FileBlock&) = delete;

    // A block over data already in memory: no entry, never freed through it.
    void FromData(uint8_t* data);
    // Moves the piece of `other` (made with operator new) here and deletes it.
    void TakeOver(FileBlock* other);

    uint8_t* Data() const { return data; }
    uint8_t* GetData() const { return data; }       // the other names of the two; nothing calls them
    uint32_t Size() const { return entry != nullptr ? entry->size : 0; }
    uint32_t GetSize() const { return Size(); }

    FileCacheEntry* entry = nullptr;
    uint8_t* data = nullptr;

private:
    void Release();
};
