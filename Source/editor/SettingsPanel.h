#pragma once

#include "ColourAccent.h"
#include "gui/CVLogo.h"
#include "gui/CustomThemeMenu.h"
#include "gui/OverlayPanel.h"
#include "gui/PreferencesManager.h"
#include "gui/SimpleLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VantrelDelayAudioProcessor;

/** The maker's pages the settings panel links to. The program itself never contacts them:
    a link only opens the page in the desktop's browser. */
namespace MakerLinks
{
/** The maker's web server; every link is a page on it. */
inline constexpr const char* webServer = "https://corvalen.com";

/** The update page, told which product and version ask. */
juce::URL updatePage();
juce::URL bugReportPage();
juce::URL webSite();
}

/** The pop-over of the top bar's gear: the version, the colour theme (with a button that
    opens the custom theme's editor), the refresh rate of the editor's timer, and the maker's
    logo with its links. Theme and rate are kept in the settings store, applied again by the
    next window and followed by every open one. Message thread only. */
class SettingsPanel : public CV::OverlayPanel, private CV::PreferencesManager::Listener
{
public:
    /** onCustomColoursChanged is called after every accepted edit of a custom colour. */
    SettingsPanel (VantrelDelayAudioProcessor& processor, CV::PreferencesManager& preferences, std::function<void()> onCustomColoursChanged);
    ~SettingsPanel() override;

    void resized() override;

    /** The rate the editor's timer should run at, in Hz. */
    int getRefreshRate() const noexcept { return refreshRate; }

    /** Shows the custom theme's colours, as background, text, dimmed, accent, in its editor. */
    void showCustomColours (const std::array<juce::Colour, 4>& colours);

    /** Opens a link and says whether that worked; the desktop's browser by default. Tests put
        a recorder here. */
    std::function<bool (const juce::URL&)> openLink = [] (const juce::URL& url)
    { return url.launchInDefaultBrowser(); };

    /** Told, in one line for the user, when a link cannot be opened. */
    std::function<void (const juce::String&)> reportProblem;

private:
    int refreshRate = 60;
    CV::CustomThemeMenu customThemeMenu;
    VantrelDelayAudioProcessor* audioProcessor;
    CV::PreferencesManager& preferences;
    const std::vector<int> refreshRates { 30, 60, 144 };
    juce::Rectangle<int> versionArea, guiLabelArea, themeBoxArea, editColoursButtonArea, fpsLabelArea, fpsBoxArea, logoArea;
    juce::Label versionLabel;
    CV::SimpleDropdownLook themeBoxLook { CV::SimpleDropdownLook::outlined, juce::Justification::left, true, themeBox };
    CV::SimpleDropdownLook fpsBoxLook { CV::SimpleDropdownLook::outlined, juce::Justification::left, true, fpsBox };
    juce::ComboBox themeBox;
    juce::ComboBox fpsBox;
    juce::Label guiLabel;
    juce::Label fpsLabel;
    CV::SimplePathButtonLook editColoursButtonLook;
    juce::TextButton editColoursButton;
    CV::CVLogo logo;

    void themeChosen();
    void refreshRateChosen();
    /** Follows a theme or rate chosen in another window. */
    void settingChanged (const juce::String& key) override;

    /** The panel, its labels, logo, gear and custom theme menu take the theme and the accent. */
    void followTheme (const CV::ThemeManager::Theme& theme, juce::Colour accent);

    /** Last, as it colours the panel's children from the start. */
    AccentFollower accentFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
