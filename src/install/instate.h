// The install state: which of the disc's files go to the hard disk, how many
// bytes and allocation units they take there, where they come from and go
// to, and the install-size option (how many base directories are copied).
// The install sheet owns one; the copier and the ROOTS.DIR rewrite work on it.
//
// Sizes are 64-bit: totals of a large install pass 4 GB without wrapping.
#pragma once
#include <cstdint>

// Why a copy or the rewrite failed; the screens show it.
enum class InstallFault : uint8_t {
    None,
    SourceMissing,   // the file or the old ROOTS.DIR is not there
    ReadError,       // a short read, or an old ROOTS.DIR that cannot be read as one
    NoFolder,        // a destination folder cannot be created
    WriteFailed,     // a short write, a full disk, a refused create, rename or close
    NoMemory,        // not even the smallest buffer could be had
    PathTooLong,     // a path does not fit the 128-character buffers
};

class InstallState {
public:
    static constexpr uint32_t kFirstCapacity = 100;
    static constexpr int kPathBytes = 128;
    static constexpr char kDefaultDestination[] = "C:\\MERVO\\BRV";

    InstallState();
    ~InstallState();
    InstallState(const InstallState&) = delete;
    InstallState& operator=(const InstallState&) = delete;

    void SetSource();                        // the current drive and directory
    const char* Source() const { return source_; }
    void SetDestination(const char* path);
    const char* Destination() const { return destination_; }
    void SetOption(uint32_t option) { option_ = option; }
    uint32_t Option() const { return option_; }
    uint32_t CycleOption();                  // 1 -> 2 -> 3 -> 1

    void ResetList();
    void AddFile(const char* path);
    void BuildFileList();
    void ListDirectory(const char* path);
    void SetListed(bool listed) { listed_ = listed; }
    bool Listed() const { return listed_; }

    // The free bytes of the destination's drive; records its cluster size.
    uint64_t MeasureDestination();
    uint64_t BytesNeeded() const { return clustersNeeded_ * clusterSize_; }
    uint64_t ClusterSize() const { return clusterSize_; }
    uint64_t ClustersNeeded() const { return clustersNeeded_; }

    uint32_t FileCount() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    const char* File(uint32_t i) const { return i < count_ ? files_[i] : nullptr; }
    uint64_t TotalBytes() const { return totalBytes_; }
    uint64_t CopiedBytes() const { return copiedBytes_; }
    void ClearCopied();
    // The path of file i with its backslashes doubled, for the text printer;
    // past the list the last one given ("" before the first).
    const char* EscapedName(uint32_t i);

    // The copier's bookkeeping: file i was copied (its size counts once).
    void MarkCopied(uint32_t i, uint64_t size);
    bool Copied(uint32_t i) const { return i < count_ && copied_[i] != 0; }
    bool AllCopied() const;
    const char* LastCreated() const { return lastCreated_; }
    void SetLastCreated(const char* path);   // null forgets it

    // Set only when every listed file was copied and ROOTS.DIR was
    // rewritten; cleared by ResetList, ClearCopied and every new copy.
    bool Complete() const { return complete_; }
    void SetComplete(bool complete) { complete_ = complete; }

private:
    void Grow();

    char** files_ = nullptr;
    uint8_t* copied_ = nullptr;    // one mark per listed file
    uint32_t count_ = 0;
    uint32_t capacity_ = kFirstCapacity;
    uint64_t totalBytes_ = 0;
    uint64_t copiedBytes_ = 0;
    char* source_ = nullptr;
    char* destination_ = nullptr;
    char* lastCreated_ = nullptr;
    char* escaped_ = nullptr;
    bool listed_ = false;
    uint32_t option_ = 2;
    uint64_t clusterSize_ = 1;
    uint64_t clustersNeeded_ = 0;
    bool complete_ = false;
};

// A copy of a text from the heap; the memory report when none can be had.
char* CopyText(const char* text);
