// The application's icon as the extension's "icon.png". Needs a
// QGuiApplication.
#pragma once

#include <QIcon>
#include <optional>
#include <string>

namespace dwellbook::connect {

// `icon` drawn to fill a square of `edge` pixels (8-bit RGBA) and encoded as
// PNG. An icon without images gives a transparent square; none when the
// image or its PNG cannot be made.
std::optional<std::string> iconPng(const QIcon& icon, int edge = 512);

}  // namespace dwellbook::connect
