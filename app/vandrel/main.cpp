#include "engine/core/log.h"

int main() {
    engine::Log::info("Vandrel");
    return 0;
}
