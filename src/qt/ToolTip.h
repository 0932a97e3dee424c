#pragma once

#include <QString>

class QWidget;

namespace palkeep::qt {

// `text` for a tooltip over `over`, broken into lines within its screen's free width in the
// tooltips' font. Qt wraps a plain tooltip nowhere, and a path has no spaces to wrap at: a long
// one is broken after its separators, else between characters.
QString toolTipLines(const QString& text, const QWidget* over);

// The widest a tooltip's line of text may be over `over`: its screen's free width less the
// tooltip's own margins.
int toolTipTextWidth(const QWidget* over);

} // namespace palkeep::qt
