// Saved games and the dead-world data: the damage of world items other than
// aircraft and waypoints, carried from one flight of a career to the next
// and healed as game time passes. A saved game is checked whole in memory
// before anything of it is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "files/filesave.h"

class CareerRecord;

inline constexpr int kDeadWorldChunks = 150;
inline constexpr int kDeadWorldChunkBytes = 256;
inline constexpr int kDeadWorldPiece = 255;     // byte 255 of a chunk never holds data
inline constexpr int kHighestUid = 4094;
inline constexpr int kSavedRecordAt = 28;       // after the mode byte and the header
inline constexpr int kSavedRestBytes = 2663;    // record bytes 16-2678
inline constexpr int kSavedStampAt = 2695;
inline constexpr int kSavedChunksAt = 2699;
inline constexpr int kNewCareerSaveBytes = kSavedChunksAt + kDeadWorldChunks + kDeadWorldChunkBytes;
inline constexpr int kLargestSaveBytes = kSavedChunksAt + kDeadWorldChunks * (1 + kDeadWorldChunkBytes);
inline constexpr uint16_t kPilotNamePage = 0xC100;

inline constexpr char kSaveGameLocation[] = "C:ui\\savegame";
inline constexpr int kDeadWorldFullLine = 284;

// What the dead-world data needs of the loaded world, by UID.
class DeadWorldItems {
public:
    virtual ~DeadWorldItems() = default;
    // The item's first four bytes (first word, bytes 2 and 3); null for an
    // empty slot.
    virtual uint8_t* ItemHead(int uid) = 0;
    // The item's shape-state block; null when it has none.
    virtual uint8_t* AnimData(int uid) = 0;
    // The shape-state size of the item's shape.
    virtual int AnimDataSize(int uid) = 0;
    // A fresh block of that size for an item without one.
    virtual uint8_t* NewAnimData(int uid) = 0;
};

struct DeadWorldCursor {
    int chunk = 0;
    int offset = 0;
};

struct DeadWorldData {
    std::unique_ptr<uint8_t[]> chunks[kDeadWorldChunks];
    int32_t stamp = 0;
};
extern DeadWorldData g_DeadWorld;

void ResetDeadWorld(DeadWorldData& table);
// One piece at a cursor: it never straddles two chunks. Get and skip are
// false (cursor unmoved) at a piece over 255 bytes, past chunk 149 or into
// an absent chunk.
void PutDeadWorldBytes(DeadWorldData& table, DeadWorldCursor& at, const uint8_t* bytes, int n);
bool GetDeadWorldBytes(const DeadWorldData& table, DeadWorldCursor& at, uint8_t* bytes, int n);
bool SkipDeadWorldBytes(const DeadWorldData& table, DeadWorldCursor& at, int n);
void CaptureDeadWorld(DeadWorldData& table, DeadWorldItems& world);
void ApplyDeadWorld(const DeadWorldData& table, DeadWorldItems& world);
void AgeDeadWorld(DeadWorldData& table, int32_t now);

// The file's bytes: mode byte, header, record, dead-world data.
std::vector<uint8_t> SaveGameBytes(const CareerRecord& record);
void WriteSavedGame(std::vector<uint8_t>& out, const CareerRecord& record);
void WriteDeadWorld(std::vector<uint8_t>& out, const DeadWorldData& table);
// The live mode and the dead-world table into a saved game, safely; the
// cause when it could not be written.
WriteFault SaveGameFile(const char* path, const CareerRecord& record);
// Why a saved game was not loaded, for the player.
enum class SaveRefusal : uint8_t {
    None,
    Unreadable,     // the file could not be opened or read
    OtherVersion,   // a saved game, of another build of the game
    Damaged,        // anything else that does not check
};
// A whole saved game in memory: false (nothing changed) unless every part
// of it checks, the header included, and every file and text the record
// names is there. Else the mode, the record, the dead-world table, the
// mission references and the pilot-name text. `why`, when given, says why
// a file was refused.
// `trial`, when given, loads the career's next mission from the checked
// copies before anything changes (the load screens hand in the game's
// trial): false refuses the career as damaged, as a mission that would not
// load stops the game.
using CareerTrial = bool (*)(const CareerRecord& career, int mode, DeadWorldData& table);
bool ReadSavedGame(const uint8_t* file, size_t length, CareerRecord& record, SaveRefusal* why = nullptr,
                   CareerTrial trial = nullptr);
// The same from a file by its path; the load screens read the file whole
// and call ReadSavedGame, so nothing calls this.
bool LoadGameFile(const char* path, CareerRecord& record, SaveRefusal* why = nullptr);
