/*
 * Builds a tile's URL in one pass over the template, writing each "{z}", "{x}" or "{y}" as the
 * key's decimal number and copying every other character unchanged.
 */
#include "Valdrun/map/TileUrlTemplate.h"

namespace valdrun::map {

std::string tileUrl(std::string_view urlTemplate, const TileKey& key) {
    std::string url;
    url.reserve(urlTemplate.size() + 16);
    for (std::size_t i = 0; i < urlTemplate.size();) {
        const std::string_view rest = urlTemplate.substr(i);
        if (rest.starts_with("{z}") || rest.starts_with("{x}") || rest.starts_with("{y}")) {
            // rest[1] is the letter between the braces.
            const char field = rest[1];
            url += std::to_string(field == 'z' ? key.z : field == 'x' ? key.x : key.y);
            i += 3;
        } else {
            url += urlTemplate[i++];
        }
    }
    return url;
}

}  // namespace valdrun::map
