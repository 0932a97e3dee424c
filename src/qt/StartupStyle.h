#pragma once

#include <QProxyStyle>

namespace palkeep::qt {

// The desktop's own style, except that its pictures are read only when first painted.
// The menu bar builds an overflow button whose picture a one-item menu never shows; reading
// it at start-up loads every image plugin, about a twentieth of the whole start-up.
class StartupStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace palkeep::qt
