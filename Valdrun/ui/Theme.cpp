/*
 * Derives the named colours and fonts from the application palette and font on every read, so
 * nothing is cached. An application-wide event filter turns palette and font changes into the
 * single changed signal that every QML property notifies with.
 */
#include "Valdrun/ui/Theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace valdrun {

namespace {

QPalette palette() { return QGuiApplication::palette(); }

// The same hue in its light and dark appearance.
QColor pick(bool dark, QRgb light, QRgb darkVariant) { return QColor::fromRgb(dark ? darkVariant : light); }

// The system font at the size `points` has beside a 13-point body. Desktop
// fonts are smaller than that, so the small styles stop at 85 % of the body.
QFont scaled(double points, QFont::Weight weight = QFont::Normal) {
    QFont font = QGuiApplication::font();
    // A font set in pixels has no point size, so a base of 10 points is used then.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // With a 10-point base, caption gives 10 × max(10/13, 0.85) = 8.5 points and title gives 10 ×
    // 22/13 ≈ 16.9.
    font.setPointSizeF(base * std::max(points / 13.0, 0.85));
    font.setWeight(weight);
    return font;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

}  // namespace

Theme::Theme(QObject* parent) : QObject(parent) {
    if (auto* app = QGuiApplication::instance()) app->installEventFilter(this);
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    const bool looksChanged =
        event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ApplicationFontChange;
    // The filter sees events for every object, but only those sent to the application object
    // itself count.
    if (looksChanged && watched == QGuiApplication::instance()) emit changed();
    // The base filter returns false, so the event still reaches its target.
    return QObject::eventFilter(watched, event);
}

// Dark when the window colour's lightness is under one half: a grey of 0x2b reads as dark, 0xef as
// light.
bool Theme::isDark() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

QColor Theme::blue() const { return pick(isDark(), 0xFF007AFF, 0xFF0A84FF); }
QColor Theme::orange() const { return pick(isDark(), 0xFFFF9500, 0xFFFF9F0A); }
QColor Theme::green() const { return pick(isDark(), 0xFF28CD41, 0xFF32D74B); }
QColor Theme::mint() const { return pick(isDark(), 0xFF00C7BE, 0xFF63E6E2); }
QColor Theme::red() const { return pick(isDark(), 0xFFFF3B30, 0xFFFF453A); }
QColor Theme::primary() const { return palette().color(QPalette::WindowText); }
// Secondary and separator are the text colour at reduced alpha, so they follow the palette's text
// colour in both appearances.
QColor Theme::secondary() const { return withAlpha(primary(), isDark() ? 0.55 : 0.5); }
QColor Theme::accent() const { return palette().color(QPalette::Highlight); }
QColor Theme::controlBackground() const { return palette().color(QPalette::Base); }
QColor Theme::fieldBackground() const { return palette().color(isDark() ? QPalette::Button : QPalette::Base); }
QColor Theme::windowBackground() const { return palette().color(QPalette::Window); }
QColor Theme::separator() const { return withAlpha(primary(), isDark() ? 0.2 : 0.12); }
QColor Theme::mapSky() const { return pick(isDark(), 0xFFDDE6EE, 0xFF1C2631); }

QFont Theme::body() const { return scaled(13); }
QFont Theme::callout() const { return scaled(12); }
QFont Theme::caption() const { return scaled(10); }
QFont Theme::headline() const { return scaled(13, QFont::DemiBold); }
QFont Theme::title3() const { return scaled(15); }
QFont Theme::title2() const { return scaled(17); }
QFont Theme::title() const { return scaled(22); }

}  // namespace valdrun
