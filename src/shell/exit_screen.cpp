#include "shell/exit_screen.h"

#include "screen/console.h"
#include "shell/credits.h"

namespace orvante {

namespace {

// (80 - length) / 2, halves going to the even neighbour.
constexpr int16_t CentredColumn(size_t length) {
    const int twice = 80 - static_cast<int>(length);
    const int down = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
    if (twice % 2 == 0) return static_cast<int16_t>(down);
    return static_cast<int16_t>(down % 2 == 0 ? down : down + 1);
}

static_assert(CentredColumn(75) == 2);
static_assert(CentredColumn(74) == 3);
static_assert(CentredColumn(76) == 2);
static_assert(CentredColumn(77) == 2);

}  // namespace

void ShowExitScreen(Machine& pc) {
    SetColor(pc, 15, 1);
    Locate(pc, 9, CentredColumn(ExitCreditLine.size()));
    PrintText(pc, ExitCreditLine, LineEnd::Yes);
    PauseSeconds(pc, 4);  // a key that ends the wait is left for DOS
}

}  // namespace orvante
