#pragma once

#include <string>
#include <string_view>

namespace valdrun::core {

// A name that others chose (a mesh node's, a Bluetooth device's, a device's
// on the local network), as shown among the application's own texts. Such a
// name may hold right-to-left letters or directional controls: U+202E turns
// "\u202eRTL" into "LTR" and every character after it, up to the end of the
// line, around. A name that could reorder the text around it is therefore
// isolated: set between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL
// ISOLATE, so that its direction stays inside. Any other name, nearly every
// one, is returned as it is.
//
// Could reorder: a right-to-left letter (Hebrew, Arabic, …), an Arabic-Indic
// digit, or a directional mark, embedding, override or isolate. Isolates the
// name opens and does not close are closed before the final one, and a
// closing one the name did not open is left out, so that the pair holds.
// UTF-8 in and out; ill-formed bytes are kept as they are.
std::string isolatedName(std::string_view name);

}  // namespace valdrun::core
