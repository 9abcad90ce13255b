// The interface font: a font file loaded from bytes on disk, then text laid out with it
// (Latin, the rupee sign, Devanagari, and a code point no font has).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "app/window/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = lp::fuzz::scratch() / "font.ttf";
    lp::fuzz::writeFile(file, lp::fuzz::asText(data, size));
    lp::window::Font font;
    std::string error;
    if (!font.load(file.string(), error)) return 0;
    for (const char* text :
         {"CHURCHGATE 120 km/h", "\xe2\x82\xb9 25,000",
          "\xe0\xa4\xae\xe0\xa5\x81\xe0\xa4\x82\xe0\xa4\xac\xe0\xa4\x88", "\xf4\x8f\xbf\xbd"}) {
        const float w = font.measure(text, 24);
        if (!std::isfinite(w)) std::abort();
    }
    volatile float sink = font.glyph('A').advance + font.glyph(0x10fffd).advance;
    (void)sink;
    return 0;
}
