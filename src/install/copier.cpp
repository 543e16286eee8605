// The file copier. A file is read whole when a buffer of its size can be
// had, else in pieces through the largest buffer a tenth at a time smaller
// (asked for in the form that gives null instead of ending the program). It is
// written under a temporary name beside its target and put in the target's
// place only when every read, write and close went through, so a failed
// copy leaves the target as it was.
#include "install/copier.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "H/nocase.h"
#include "files/filesave.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

using platform::DosServices;

constexpr uint8_t kCopiedKinds = platform::kAttrHidden | platform::kAttrSystem;
constexpr int kPathBytes = InstallState::kPathBytes;

DosServices& Dos() { return platform::TheMachine().Dos(); }

bool IsFolder(const char* path) {
    uint8_t attributes = 0;
    return Dos().Attributes(path, &attributes) && (attributes & platform::kAttrDirectory) != 0;
}

// Makes the folder when it differs from the one made last (consecutive
// files of one folder make it once); remembered only once it exists.
bool EnsureFolder(InstallState& state, const char* dir) {
    if (state.LastCreated() != nullptr && nocase::Equal(state.LastCreated(), dir)) return true;
    if (!MakePath(dir)) return false;
    state.SetLastCreated(dir);
    return true;
}

// A buffer for the copy: the whole size when it can be had, else the first
// of size - size / 10, ... that can, down to the floor (asked for in the
// form that gives null rather than the memory report).
uint8_t* CopyBuffer(uint64_t size, uint64_t* chunk) {
    *chunk = size;
    void* block = ::operator new(size, std::nothrow);
    while (block == nullptr) {
        *chunk -= *chunk / 10;
        if (*chunk < copier::kFloorBytes) return nullptr;
        block = ::operator new(*chunk, std::nothrow);
    }
    return static_cast<uint8_t*>(block);
}

// Source to temporary through the largest buffer that can be had, chunk by
// chunk; every amount and both closes checked. The files are opened before
// the buffer is taken, so that nothing else needs memory while it is held.
InstallFault CopyStreams(const char* source, const char* temporary, uint64_t size) {
    std::FILE* in = Dos().Open(source, "rb");
    if (in == nullptr) return InstallFault::SourceMissing;
    std::FILE* out = Dos().Open(temporary, "wb");
    if (out == nullptr) {
        std::fclose(in);
        return InstallFault::WriteFailed;
    }
    InstallFault fault = InstallFault::None;
    uint64_t chunk = 0;
    uint8_t* buffer = nullptr;
    if (size != 0) {  // an empty file needs no buffer
        buffer = CopyBuffer(size, &chunk);
        if (buffer == nullptr) fault = InstallFault::NoMemory;
    }
    for (uint64_t remaining = size; remaining != 0 && fault == InstallFault::None;) {
        auto n = static_cast<std::size_t>(remaining > chunk ? chunk : remaining);
        if (std::fread(buffer, 1, n, in) != n) fault = InstallFault::ReadError;
        else if (std::fwrite(buffer, 1, n, out) != n) fault = InstallFault::WriteFailed;
        remaining -= n;
    }
    ::operator delete(buffer);
    if (std::fclose(in) != 0 && fault == InstallFault::None) fault = InstallFault::ReadError;
    if (std::fclose(out) != 0 && fault == InstallFault::None) fault = InstallFault::WriteFailed;
    return fault;
}

InstallFault CopyFile(InstallState& state, uint32_t i, uint64_t* copiedSize) {
    const char* rel = state.File(i);
    if (state.LastCreated() == nullptr && !EnsureFolder(state, state.Destination()))
        return std::strlen(state.Destination()) >= kPathBytes ? InstallFault::PathTooLong : InstallFault::NoFolder;

    char target[kPathBytes];
    char dir[kPathBytes];
    char temporary[kPathBytes];
    if (std::snprintf(target, sizeof target, "%s\\%s", state.Destination(), rel) >= kPathBytes)
        return InstallFault::PathTooLong;
    std::strcpy(dir, target);
    *std::strrchr(dir, '\\') = 0;
    if (std::snprintf(temporary, sizeof temporary, "%s\\%s", dir, copier::kTemporaryName) >= kPathBytes)
        return InstallFault::PathTooLong;
    if (!EnsureFolder(state, dir)) return InstallFault::NoFolder;

    platform::FindData found;
    if (!Dos().FindFirst(rel, kCopiedKinds, &found) || (found.attributes & platform::kAttrDirectory) != 0)
        return InstallFault::SourceMissing;
    uint64_t size = found.size;

    InstallFault fault = CopyStreams(rel, temporary, size);
    if (fault == InstallFault::None && !ReplaceFile(temporary, target)) fault = InstallFault::WriteFailed;
    if (fault != InstallFault::None) {
        Dos().Remove(temporary);
        return fault;
    }
    *copiedSize = size;
    return InstallFault::None;
}

}  // namespace

bool CopyOneFile(InstallState& state, uint32_t i, InstallFault* fault) {
    state.SetComplete(false);
    InstallFault why = InstallFault::SourceMissing;
    uint64_t size = 0;
    if (i < state.FileCount()) why = CopyFile(state, i, &size);
    if (why == InstallFault::None) state.MarkCopied(i, size);
    if (fault != nullptr) *fault = why;
    return why == InstallFault::None;
}

bool MakePath(const char* path) {
    char copy[kPathBytes];
    if (std::strlen(path) >= sizeof copy) return false;
    std::strcpy(copy, path);
    const char* first = std::strchr(copy, '\\');
    if (first == nullptr || first == std::strrchr(copy, '\\')) {
        Dos().MakeDir(copy);
        return IsFolder(copy);
    }
    // "C:\MERVO\BRV\X": C:\MERVO, C:\MERVO\BRV, C:\MERVO\BRV\X in turn. A
    // level that is there already is refused harmlessly.
    char built[kPathBytes];
    std::size_t at = static_cast<std::size_t>(first - copy);
    std::memcpy(built, copy, at);
    built[at] = 0;
    for (const char* part = first + 1;;) {
        const char* end = std::strchr(part, '\\');
        std::size_t length = end != nullptr ? static_cast<std::size_t>(end - part) : std::strlen(part);
        built[at++] = '\\';
        std::memcpy(built + at, part, length);
        at += length;
        built[at] = 0;
        Dos().MakeDir(built);
        if (end == nullptr) break;
        part = end + 1;
    }
    return IsFolder(built);
}
