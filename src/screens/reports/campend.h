// The campaign end sheet: after the campaign's last step, a picture and a
// closing message chosen by the game mode and by how the player did, in
// the message frame and its sliding panel; the frame's one button plays
// the end video of the campaign or of the career, and then the title
// follows.
#pragma once
#include <cstdint>

#include "screens/reports/rframes.h"

namespace campend {
using rframes::kEnd;
inline constexpr int16_t kScoreMode0 = 52;
inline constexpr int16_t kScoreMode1 = 26;
inline constexpr uint8_t kPlateColour = 16;
}  // namespace campend

class CampaignEndSheet : public ReportSheet {
public:
    CampaignEndSheet();

private:
    // The one button plays the end video.
    bool FrameClosed(uint8_t value) override;
};

Sheet* NewCampaignEndSheet();

// The end of a game mode as the career stands: the picture, the message
// text and whether the campaign's own end video plays (else the career's
// by its result).
struct CampaignEnd {
    int16_t picture;
    uint16_t message;
    bool byMode;
};
CampaignEnd CampaignEndOf(int mode);
