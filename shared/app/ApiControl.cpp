#include "shared/app/ApiControl.h"

#include <QGuiApplication>
#include <QPalette>

namespace att::shared {

namespace {

struct SystemColour {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The window system's colour indexes 0 to 30 and the palette colours that stand for them
// here; index 25 is not defined.
const std::optional<SystemColour> kSystemColours[] = {
    SystemColour{QPalette::Active, QPalette::Button},           // 0 scroll bar
    SystemColour{QPalette::Active, QPalette::Dark},             // 1 desktop
    SystemColour{QPalette::Active, QPalette::Highlight},        // 2 active caption
    SystemColour{QPalette::Inactive, QPalette::Mid},            // 3 inactive caption
    SystemColour{QPalette::Active, QPalette::Window},           // 4 menu
    SystemColour{QPalette::Active, QPalette::Base},             // 5 window
    SystemColour{QPalette::Active, QPalette::Shadow},           // 6 window frame
    SystemColour{QPalette::Active, QPalette::WindowText},       // 7 menu text
    SystemColour{QPalette::Active, QPalette::Text},             // 8 window text
    SystemColour{QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    SystemColour{QPalette::Active, QPalette::Window},           // 10 active border
    SystemColour{QPalette::Inactive, QPalette::Window},         // 11 inactive border
    SystemColour{QPalette::Active, QPalette::Mid},              // 12 application workspace
    SystemColour{QPalette::Active, QPalette::Highlight},        // 13 highlight
    SystemColour{QPalette::Active, QPalette::HighlightedText},  // 14 highlight text
    SystemColour{QPalette::Active, QPalette::Button},           // 15 button face
    SystemColour{QPalette::Active, QPalette::Dark},             // 16 button shadow
    SystemColour{QPalette::Disabled, QPalette::Text},           // 17 grey text
    SystemColour{QPalette::Active, QPalette::ButtonText},       // 18 button text
    SystemColour{QPalette::Inactive, QPalette::WindowText},     // 19 inactive caption text
    SystemColour{QPalette::Active, QPalette::Light},            // 20 button highlight
    SystemColour{QPalette::Active, QPalette::Shadow},           // 21 3D dark shadow
    SystemColour{QPalette::Active, QPalette::Midlight},         // 22 3D light
    SystemColour{QPalette::Active, QPalette::ToolTipText},      // 23 tool tip text
    SystemColour{QPalette::Active, QPalette::ToolTipBase},      // 24 tool tip background
    std::nullopt,                                               // 25
    SystemColour{QPalette::Active, QPalette::Link},             // 26 hot-track
    SystemColour{QPalette::Active, QPalette::Highlight},        // 27 active caption gradient
    SystemColour{QPalette::Inactive, QPalette::Mid},            // 28 inactive caption gradient
    SystemColour{QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    SystemColour{QPalette::Active, QPalette::Window},           // 30 menu bar
};

}  // namespace

std::optional<QColor> colourFromOle(quint32 colour)
{
    const quint32 kind = colour >> 24;
    if (kind == 0)
        return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    if (kind != 0x80)
        return std::nullopt;
    const quint32 index = colour & 0x00FFFFFF;
    if (index >= std::size(kSystemColours) || !kSystemColours[index])
        return std::nullopt;
    const SystemColour& s = *kSystemColours[index];
    return QGuiApplication::palette().color(s.group, s.role);
}

qint32 oleFromColour(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

qint32 TranslateOleColor(quint32 colour, qint64 /*palette*/)
{
    const auto c = colourFromOle(colour);
    return c ? oleFromColour(*c) : -1;
}

}  // namespace att::shared
