#include "Controls.h"
#include "EditorFixture.h"

namespace
{
using Editor = VantrelDelayAudioProcessorEditor;

/** The popup a box opens, laid out as the framework lays it out: one column as wide as the
    widest item plus the border, at least as wide as the box; each item spans the column, the
    first one the border's width below the top. */
struct PopupGeometry
{
    int width = 0, itemHeight = 0, border = 0, itemCount = 0;

    int height() const { return 2 * border + itemCount * itemHeight; }
    juce::Rectangle<int> item (int index) const { return { 0, border + index * itemHeight, width, itemHeight }; }
};

struct Box
{
    const char* name;
    juce::ComboBox* box;
    juce::LookAndFeel* look;
};

struct Item
{
    juce::String text;
    bool hasSubMenu;
};

std::vector<Item> topLevelItemsOf (juce::ComboBox& box)
{
    std::vector<Item> items;

    for (juce::PopupMenu::MenuItemIterator item (*box.getRootMenu()); item.next();)
        items.push_back ({ item.getItem().text, item.getItem().subMenu != nullptr });

    return items;
}

juce::Label& labelOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;

    throw std::logic_error ("a combo box without its label");
}

PopupGeometry popupOf (juce::ComboBox& box, juce::LookAndFeel& look, const std::vector<Item>& items)
{
    const auto options = look.getOptionsForComboBoxPopupMenu (box, labelOf (box));
    PopupGeometry popup;
    popup.border = look.getPopupMenuBorderSizeWithOptions (options);
    popup.itemCount = (int) items.size();
    auto widest = options.getStandardItemHeight();

    for (const auto& item : items)
    {
        int idealWidth = 0, idealHeight = 0;
        look.getIdealPopupMenuItemSizeWithOptions (item.text, false, options.getStandardItemHeight(), idealWidth, idealHeight, options);
        widest = juce::jmax (widest, idealWidth);
        popup.itemHeight = idealHeight;
    }

    popup.width = juce::jmax (widest + 2 * popup.border, options.getMinimumWidth());
    return popup;
}

/** Where an item's drawing leaves ink in the popup, drawn without the clipping of its own
    area, so that whatever would be cut off shows. */
juce::Rectangle<int> inkOf (juce::LookAndFeel& look, const PopupGeometry& popup, int index, const Item& item, bool highlighted)
{
    constexpr int margin = 200; // room for any overflow to show
    juce::Image image (juce::Image::ARGB, popup.width + 2 * margin, popup.height() + 2 * margin, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, popup.item (index).translated (margin, margin), false, true, highlighted, false, item.hasSubMenu,
            item.text, {}, nullptr, nullptr);
    }

    juce::Rectangle<int> ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    return ink.translated (-margin, -margin);
}

/** The popup's background with its outline, as painted. */
juce::Image backgroundOf (juce::LookAndFeel& look, const PopupGeometry& popup)
{
    juce::Image image (juce::Image::ARGB, popup.width, popup.height(), true);
    juce::Graphics g (image);
    look.drawPopupMenuBackground (g, popup.width, popup.height());
    return image;
}

/** How far the outline reaches in from the popup's right edge: the columns at mid-height that
    differ from the fill in the middle. */
int outlineOf (const juce::Image& background)
{
    const auto y = background.getHeight() / 2;
    const auto fill = background.getPixelAt (background.getWidth() / 2, y);
    auto x = background.getWidth() - 1;

    while (x > 0 && background.getPixelAt (x, y) != fill)
        --x;

    return background.getWidth() - 1 - x;
}

/** The outline is drawn over the items: every text, the one under the mouse too, stays inside it. */
void expectItemsInsideTheOutline (const Box& box, const PopupGeometry& popup, int outline)
{
    const auto items = topLevelItemsOf (*box.box);
    const auto inside = juce::Rectangle<int> (popup.width, popup.height()).reduced (outline);

    for (int index = 0; index < (int) items.size(); ++index)
        for (const auto highlighted : { false, true })
        {
            const auto& item = items[(size_t) index];
            const auto ink = inkOf (*box.look, popup, index, item, highlighted);
            EXPECT_TRUE (inside.contains (ink))
                << box.name << " item \"" << item.text << "\"" << (highlighted ? " under the mouse" : "") << ": ink " << ink.toString()
                << " outside " << inside.toString();
        }
}
}

class PopupTexts : public PictureTest
{
protected:
    ScopedDataHome dataHome;
    FreshSettings settings;
    VantrelDelayAudioProcessor processor;
    std::unique_ptr<Editor> editor = std::make_unique<Editor> (processor);
};

TEST_F (PopupTexts, EveryItemFitsItsPopupAtEverySizeInEveryTheme)
{
    // A category name longer than any the product ships, to show long names are shortened.
    CV::PresetLibrary::getPresetsRoot ("Quello").getChildFile ("Atmospheres and Soundscapes").getChildFile ("Pad.cvpreset").create();
    browserIn (topBarOf (*editor), "A").updatePresetsList();

    auto& panel = settingsPanelOf (*editor);
    auto& modeBox = controlIn<juce::ComboBox> (modeSelectBarOf (*editor), "Mode");
    auto& distFunctionBox = controlIn<juce::ComboBox> (modeSelectBarOf (*editor), "DistFunction");
    auto& presets = browserIn (topBarOf (*editor), "A");
    const Box boxes[] = {
        { "theme", &controlIn<juce::ComboBox> (panel, "ThemeBox"), &dropdownLookOf (controlIn (panel, "ThemeBox")) },
        { "fps", &controlIn<juce::ComboBox> (panel, "FpsBox"), &dropdownLookOf (controlIn (panel, "FpsBox")) },
        { "mode", &modeBox, &modeBox.getLookAndFeel() },
        { "distortion", &distFunctionBox, &distFunctionBox.getLookAndFeel() },
        { "presets", &presets.presetBox, &presets.presetBox.getLookAndFeel() },
    };

    panel.open(); // its boxes are in reach only while it is shown

    for (const auto width : { 550, 880, 1500 })
    {
        editor->setSize (width, (int) (width / Editor::aspectRatio));

        for (int theme = 0; theme < (int) processor.themeManager.getThemes().size(); ++theme)
        {
            // Nothing is painted first: a look measures its box when a popup asks, so a popup
            // opened right after a resize is laid out for the new size.
            processor.themeManager.setCurrentThemeIndex (theme);

            for (const auto& box : boxes)
            {
                SCOPED_TRACE (juce::String (width) + " wide, theme " + juce::String (theme + 1));
                const auto popup = popupOf (*box.box, *box.look, topLevelItemsOf (*box.box));
                const auto outline = outlineOf (backgroundOf (*box.look, popup));
                EXPECT_GT (outline, 0) << box.name;
                expectItemsInsideTheOutline (box, popup, outline);

                if (HasFailure())
                    return;
            }
        }
    }
}
