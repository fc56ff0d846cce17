#pragma once
// Window colours: a colour value is either a plain RGB value (0x00BBGGRR) or a system
// colour (0x80000000 plus the index of a window-system colour such as 5, the window
// background); system colours come from the application's palette.

#include <QColor>

#include <optional>

namespace att::shared {

// The colour behind a colour value; nullopt for an unknown system colour index or a
// value that is neither RGB nor a system colour.
std::optional<QColor> colourFromOle(quint32 colour);
// The RGB value (0x00BBGGRR) of a colour.
qint32 oleFromColour(const QColor& colour);
// The colour value as a plain RGB value, or -1 when it cannot be translated. The
// palette argument of the window system has no meaning here and is ignored.
qint32 TranslateOleColor(quint32 colour, qint64 palette = 0);

}  // namespace att::shared
