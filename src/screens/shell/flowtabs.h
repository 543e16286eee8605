// The campaign's tables of news and dated rules: which rules a mission of
// a given date brings, which picture and text the career event sheet shows
// for which result flag, and which text each news item prints.
#pragma once
#include <cstdint>

// --- Dated rules ------------------------------------------------------------------------
// What a campaign's next mission brings by its date.
enum class DatedAction : uint8_t {
    Event,         // a: event flag
    Tally,         // a: kills needed, b: event flag when met, c: when short
    Variant,       // a: mission variant
    Bases,         // a: base UID, b: home point
    Battlefield,   // a: the campaign's battlefield area file
    Aircraft,      // a: aircraft type
    AprilChoice,   // a: the score from which the high road is taken
};
struct DatedRule {
    int8_t mode;
    int32_t date;
    bool fromDate;   // the rule holds on and after the date, not only on it
    DatedAction action;
    int32_t a, b, c;
};
extern const DatedRule g_DatedRules[];
extern const int g_DatedRuleCount;

// --- The career event sheet's lists -----------------------------------------------------
// One entry: the result flag, then the picture and text it chooses. A list
// ends at a flag of -1. A picture of 0 leaves the picture to the caller.
struct CareerEventEntry {
    int8_t flag;
    int16_t picture;
    uint16_t text;
};
inline constexpr int8_t kEndOfList = -1;
// Lists of game modes 0-3, then 5 (the quick missions'); mode 2's second
// list overrides its first.
extern const CareerEventEntry* const g_CareerEventLists[5];
extern const CareerEventEntry g_Mode2SecondList[];

// --- News items -----------------------------------------------------------------------
enum class NewsText : uint8_t {
    None,        // prints nothing
    Plain,       // text a
    Returned,    // text a with the name of the last returned pilot
    Changed,     // text a with the name of the changed pilot
    Fallen,      // text a with the name of the fallen leader
    Notice,      // the current mission's notice text
    RankList,    // entry (player's rank) of list a
    NearEnd,     // by game mode
    Offensive,   // by kill count and date
};
struct NewsKind {
    NewsText how;
    uint16_t text;
};
inline constexpr int kNewsKinds = 30;
extern const NewsKind g_NewsKinds[kNewsKinds];
