#include "Tarnwick/RandomIdentifier.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace tarnwick {

std::uint32_t randomNonZeroIdentifier() {
    for (;;) {
        std::uint32_t value = 0;
        const ssize_t n = ::getrandom(&value, sizeof value, 0);
        if (n == static_cast<ssize_t>(sizeof value)) {
            // Drawing again on zero keeps the other values equally likely.
            if (value != 0) return value;
        } else if (n < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
    }
}

}  // namespace tarnwick
