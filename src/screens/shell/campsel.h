// The campaign select sheet: one of the four campaigns at a time, its
// preview video in the upper half of the screen and its picture as the
// background, with buttons to step between the campaigns, play the preview
// again, go back to the title, or select the campaign shown and start a new
// career in it. The campaign link sheet is a one-button way to it that no
// screen opens.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "screens/styles.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace campsel {
inline constexpr int16_t kFirstPicture = 25870;
inline constexpr int8_t kCampaigns = 4;
inline constexpr VirtualPoint kPreviewPlace = {12120, 560};
inline constexpr VirtualPoint kPreviewSize = {12800, 8000};
// The strip above the buttons that the pointer cannot reach while the
// sheet lives: the preview plays there.
inline constexpr int32_t kPointerStrip = 8800;
inline constexpr int16_t kLinkPicture = 26000;
inline constexpr uint8_t kLinkOutline = 4;
// The campaign's name and description on the card at the left (four of
// each, campaign 0's first), and the labels of three buttons.
inline constexpr uint16_t kFirstName = 0x1A40;
inline constexpr uint16_t kFirstDescription = 0x1A44;
inline constexpr uint16_t kNameFont = 0x6605;
inline constexpr uint16_t kNameStyle = 0x8010;
inline constexpr uint16_t kDescriptionFont = 0x6602;
using styles::kPlain;
inline constexpr uint8_t kCampaignTextColour = 0;
inline constexpr uint16_t kSelectLabel = 0x1A24;
using uitools::kBackLabel;
inline constexpr uint16_t kReplayLabel = 0x1A25;
}  // namespace campsel

class CampaignSelectSheet : public Sheet {
public:
    CampaignSelectSheet();
    // Gives the pointer back the strip it took.
    ~CampaignSelectSheet() override;

    static int32_t DrawArt(Sheet* sheet, UiElement* element);
    static int32_t PreviousCampaign(Sheet* sheet, UiElement* element);
    static int32_t NextCampaign(Sheet* sheet, UiElement* element);
    static int32_t ReplayPreview(Sheet* sheet, UiElement* element);
    static int32_t Select(Sheet* sheet, UiElement* element);
    static int32_t Back(Sheet* sheet, UiElement* element);
    void OnChildClosed(Sheet* closed);

    int8_t campaign = 0;
    UiElement* art = nullptr;
    Sheet* preview = nullptr;
    UiElement* campaignTexts[2] = {};   // the name and the description

private:
    void StartPreview();
    void ShowCampaign();
};

class CampaignLinkSheet : public Sheet {
public:
    CampaignLinkSheet();
};

Sheet* NewCampaignSelectSheet();
Sheet* NewCampaignLinkSheet();

// The preview video and the picture of a campaign, from its default career
// record.
uint16_t CampaignPreviewVideo(int campaign);
int16_t CampaignPictureOf(int campaign);
