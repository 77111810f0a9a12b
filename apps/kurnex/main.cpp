/*
 * Hands the argument list from StartProgram, a UI service and the real clock to ExecutaKurnex,
 * whose result is the exit code.
 */
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/entry.h"
#include "platform/ui.h"
#include "runner/kurnex.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = kurno::StartProgram(argc, argv);
  auto ui = kurno::CreateUiService();
  return kurno::ExecutaKurnex(args, *ui, kurno::RealClock());
}
