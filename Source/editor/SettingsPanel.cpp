#include "SettingsPanel.h"

#include "ControlLooks.h"
#include "PluginProcessor.h"
#include "QuelloVersion.h"
#include "gui/Icons.h"

namespace MakerLinks
{
namespace
{
constexpr const char* productTag = "Plugin-Quello"; // how the maker's update page names this product
}

juce::URL updatePage()
{
    return juce::URL (webServer)
        .getChildURL ("plugin-version-check/")
        .withParameter ("product-tag", productTag)
        .withParameter ("product-version", QuelloVersion::string);
}

juce::URL bugReportPage() { return juce::URL (webServer).getChildURL ("bug-report"); }

juce::URL webSite() { return juce::URL (webServer); }
}

namespace
{
// The custom theme menu as it sits over this panel, and its own proportions.
constexpr float menuCornerDivisor = 40.0f;
constexpr float menuOutlineDivisor = 70.0f;
constexpr float menuMarginXDivisor = 10.0f;
constexpr float menuMarginYDivisor = 6.4f;
constexpr float menuRowSpacingDivisor = 2.0f;
constexpr float menuEditorFontDivisor = 1.2f;

// Proportions of the panel, as divisors of the length they cut.
constexpr float panelCornerDivisor = 40.0f;  // of the window's height
constexpr float outlineDivisor = 70.0f;      // of the window's height
constexpr int versionRowDivisor = 4;         // the version takes this share of the panel's height
constexpr float rowDivisor = 5.2f;           // each chooser row, of the height below the version
constexpr int labelXDivisor = 12;            // the labels start this share into the panel
constexpr float labelWidthDivisor = 3.5f;    // the label column, of the panel's width
constexpr int boxCellTrimDivisor = 20;       // the box cell gives this share of its width back
constexpr int boxInsetXDivisor = 10;         // of the box cell's width, on each side
constexpr int boxInsetYDivisor = 9;          // of the row's height, on each side
constexpr float gearRightDivisor = 7.5f;     // the gear stays this share of the box column from the right edge
constexpr float gearInsetDivisor = 3.5f;     // of the gear's cell, on every side
constexpr int panelLogoInsetDivisor = 7;     // of the logo's area, on each side
constexpr float versionFontDivisor = 2.0f;   // of the version row
constexpr float rowLabelFontDivisor = 1.55f; // of the row
constexpr float boxFontDivisor = 1.3f;       // of the box

void setShown (juce::Component& component, bool shown)
{
    component.setVisible (shown);
    component.setInterceptsMouseClicks (shown, shown);
}
}

SettingsPanel::SettingsPanel (VantrelDelayAudioProcessor& processor, CV::PreferencesManager& preferencesToUse,
    std::function<void()> onCustomColoursChanged)
    : customThemeMenu (menuCornerDivisor, menuOutlineDivisor, 1.0f, 1.0f, preferencesToUse, std::move (onCustomColoursChanged), true)
    , audioProcessor (&processor)
    , preferences (preferencesToUse)
    , accentFollower (processor.themeManager, processor.parameters, [this] (const CV::ThemeManager::Theme& theme, juce::Colour accent)
          { followTheme (theme, accent); })
{
    const std::pair<juce::HyperlinkButton*, juce::URL> links[] = {
        { &logo.updateLink, MakerLinks::updatePage() },
        { &logo.bugReportLink, MakerLinks::bugReportPage() },
        { &logo.websiteLink, MakerLinks::webSite() },
    };

    // The links keep no address of their own, so that every opening goes through openLink.
    for (const auto& [link, url] : links)
        link->onClick = [this, target = url]
        {
            if (!openLink (target) && reportProblem)
                reportProblem ("Page not opened: no web browser could be started.");
        };

    versionLabel.setText (juce::String ("v") + QuelloVersion::string, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (versionLabel);

    for (int index = 0; index < (int) processor.themeManager.getThemes().size(); ++index)
        themeBox.addItem (processor.themeManager.getThemes()[(size_t) index].name, index + 1);

    themeBox.setLookAndFeel (&themeBoxLook);
    themeBox.onChange = [this]
    { themeChosen(); };
    themeBox.setSelectedId (preferences.getThemeId(), juce::sendNotificationAsync);
    addAndMakeVisible (themeBox);

    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &guiLabel, "GUI" }, { &fpsLabel, "FPS" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredLeft);
    }

    addAndMakeVisible (guiLabel);

    for (size_t index = 0; index < refreshRates.size(); ++index)
        fpsBox.addItem (juce::String (refreshRates[index]), (int) index + 1);

    fpsBox.setLookAndFeel (&fpsBoxLook);
    fpsBox.onChange = [this]
    { refreshRateChosen(); };
    fpsBox.setSelectedId (preferences.getFpsId(), juce::sendNotificationAsync);
    addAndMakeVisible (fpsBox);
    addAndMakeVisible (fpsLabel);

    useGearLook (editColoursButtonLook);
    editColoursButton.setLookAndFeel (&editColoursButtonLook);
    editColoursButton.onClick = [this]
    { customThemeMenu.open(); };
    addChildComponent (editColoursButton);
    setShown (editColoursButton, false);

    addAndMakeVisible (logo);

    const std::pair<juce::Component*, const char*> ids[] = {
        { &customThemeMenu, "CustomThemeMenu" }, { &versionLabel, "VersionLabel" }, { &guiLabel, "GuiLabel" }, { &themeBox, "ThemeBox" },
        { &editColoursButton, "EditColoursButton" }, { &fpsLabel, "FpsLabel" }, { &fpsBox, "FpsBox" }, { &logo, "Logo" }
    };

    for (const auto& [child, id] : ids)
        child->setComponentID (id);

    // Last, so that it lies over everything else of the panel.
    addChildComponent (customThemeMenu);

    preferences.addListener (this);
}

SettingsPanel::~SettingsPanel()
{
    preferences.removeListener (this);
    themeBox.setLookAndFeel (nullptr);
    fpsBox.setLookAndFeel (nullptr);
    editColoursButton.setLookAndFeel (nullptr);
}

//==============================================================================
void SettingsPanel::themeChosen()
{
    const auto id = themeBox.getSelectedId();
    auto& themes = audioProcessor->themeManager;

    // A stored value that matches no theme leaves nothing selected: keep the theme in use.
    if (id < 1 || id > (int) themes.getThemes().size())
        return;

    preferences.setValue (CV::PreferencesManager::themeKey, id);
    themes.setCurrentThemeIndex (id - 1);

    // The gear takes the place of the box's arrow for the custom theme.
    const auto custom = themes.getCurrentThemeIndex() == CV::ThemeManager::customThemeIndex;
    setShown (editColoursButton, custom);
    themeBoxLook.showArrow = !custom;
}

void SettingsPanel::refreshRateChosen()
{
    const auto id = fpsBox.getSelectedId();

    // A stored value that matches no rate leaves nothing selected: keep the rate in use.
    if (id < 1 || id > (int) refreshRates.size())
        return;

    preferences.setValue (CV::PreferencesManager::fpsKey, id);
    refreshRate = refreshRates[(size_t) id - 1];
}

void SettingsPanel::showCustomColours (const std::array<juce::Colour, 4>& colours)
{
    const std::array<CV::CustomThemeMenu::ColourEditor*, 4> editors { &customThemeMenu.bgColourEditor, &customThemeMenu.textColourEditor,
        &customThemeMenu.dimmedColourEditor, &customThemeMenu.accentColourEditor };

    for (size_t i = 0; i < editors.size(); ++i)
        editors[i]->setLabelValue (juce::String::toHexString ((int) colours[i].getARGB()));
}

void SettingsPanel::settingChanged (const juce::String& key)
{
    // Choosing what the box shows already changes nothing, so this window's own choice ends here.
    if (key.equalsIgnoreCase (CV::PreferencesManager::themeKey))
        themeBox.setSelectedId (preferences.getThemeId(), juce::sendNotificationSync);
    else if (key.equalsIgnoreCase (CV::PreferencesManager::fpsKey))
        fpsBox.setSelectedId (preferences.getFpsId(), juce::sendNotificationSync);
}

//==============================================================================
void SettingsPanel::followTheme (const CV::ThemeManager::Theme& theme, juce::Colour accent)
{
    panelColour = theme.background;
    outlineColour = theme.dimmed;

    versionLabel.setColour (juce::Label::textColourId, theme.dimmed);
    guiLabel.setColour (juce::Label::textColourId, theme.text);
    fpsLabel.setColour (juce::Label::textColourId, theme.text);

    customThemeMenu.setColours ({ theme.background, theme.text, theme.dimmed, accent });
    logo.setColours (theme.text, accent);

    editColoursButtonLook.iconColour = theme.text;
    editColoursButtonLook.iconColourDown = accent;

    for (auto* look : { &themeBoxLook, &fpsBoxLook })
    {
        look->backgroundColour = theme.background;
        look->textColour = theme.text;
    }

    // A box's text takes the look's colour when the box hears of a look change.
    for (auto* box : { &themeBox, &fpsBox })
        box->sendLookAndFeelChange();

    repaint();
}

void SettingsPanel::resized()
{
    CV::OverlayPanel::resized();

    const auto h = (float) getHeight();
    cornerSize = h / panelCornerDivisor;
    outlineThickness = h / outlineDivisor;

    customThemeMenu.marginXDivisor = menuMarginXDivisor;
    customThemeMenu.marginYDivisor = menuMarginYDivisor;
    customThemeMenu.rowSpacingDivisor = menuRowSpacingDivisor;

    for (auto* editor : { &customThemeMenu.bgColourEditor, &customThemeMenu.textColourEditor, &customThemeMenu.dimmedColourEditor, &customThemeMenu.accentColourEditor })
        editor->fontDivisor = menuEditorFontDivisor;

    customThemeMenu.setBounds (getLocalBounds());

    auto area = workArea;
    const auto panelX = area.getX();
    const auto panelWidth = area.getWidth();

    versionArea = area.removeFromTop (area.getHeight() / versionRowDivisor);
    versionLabel.setBounds (versionArea);
    versionLabel.setFont (CV::getFontDaysOne ((float) versionArea.getHeight() / versionFontDivisor));

    const auto rowHeight = (int) ((float) area.getHeight() / rowDivisor);
    const auto labelWidth = (int) ((float) panelWidth / labelWidthDivisor);
    const auto boxColumn = panelWidth - labelWidth;
    const auto boxCellWidth = boxColumn - boxColumn / boxCellTrimDivisor;

    const auto layOutRow = [&] (juce::Rectangle<int>& labelArea, juce::Rectangle<int>& boxArea)
    {
        const auto row = area.removeFromTop (rowHeight);
        labelArea = { panelX + panelWidth / labelXDivisor, row.getY(), labelWidth, rowHeight };
        boxArea = juce::Rectangle<int> (panelX + labelWidth, row.getY(), boxCellWidth, rowHeight)
                      .reduced (boxCellWidth / boxInsetXDivisor, rowHeight / boxInsetYDivisor);
    };

    layOutRow (guiLabelArea, themeBoxArea);
    layOutRow (fpsLabelArea, fpsBoxArea);

    // The gear's cell is square; its side goes through single precision as the layout always has.
    const auto gearSize = juce::jmin (boxColumn, (int) ((float) boxColumn / ((float) boxColumn / (float) rowHeight)));
    const auto gearRight = workArea.getRight() - (int) ((float) boxColumn / gearRightDivisor);
    editColoursButtonArea = juce::Rectangle<int> (gearRight - gearSize, guiLabelArea.getY(), gearSize, rowHeight)
                                .reduced ((int) ((float) gearSize / gearInsetDivisor));

    logoArea = area.reduced (area.getWidth() / panelLogoInsetDivisor, area.getHeight() / panelLogoInsetDivisor);

    guiLabel.setBounds (guiLabelArea);
    fpsLabel.setBounds (fpsLabelArea);
    themeBox.setBounds (themeBoxArea);
    fpsBox.setBounds (fpsBoxArea);
    editColoursButton.setBounds (editColoursButtonArea);
    logo.setBounds (logoArea);

    for (auto* label : { &guiLabel, &fpsLabel })
        label->setFont (CV::getFontDaysOne ((float) rowHeight / rowLabelFontDivisor));

    for (auto* look : { &themeBoxLook, &fpsBoxLook })
    {
        look->font = CV::getFontDaysOne ((float) themeBoxArea.getHeight() / boxFontDivisor);
        look->popupFont = look->font;
    }
}
