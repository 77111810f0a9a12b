/*
 * Runs one fixed mix of conversions and charset choices, first on the calling thread and then on
 * four threads at once. Each thread's result list must equal the single-thread list element for
 * element. Any hidden shared state in ConvertText, ChooseCharset or PreferredHeaderCharsets that
 * threads disturbed would show up as a mismatch.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "mail/charsets/charsets.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;

// Conversions share no state: threads converting at the same time (each
// with descriptors of its own) get what one thread alone gets.
TEST(ConvertTextThreadsTest, ConcurrentConversionsAgreeWithASingleThread) {
  // UTF-8 inputs of different kinds, from plain ASCII to multi-byte text, converted to
  // single-byte, multi-byte, UTF-7 and wide targets.
  const std::string texts[] = {"Pre\xC3\xA7o da a\xC3\xA7\xC3\xA3o",
                               "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                               "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "plain"};
  const C targets[] = {C::CP1252, C::ISO_8859_5, C::SHIFT_JIS, C::UTF_7, C::UCS_2LE};
  auto work = [&] {
    std::vector<std::string> results;
    for (int round = 0; round < 50; ++round) {
      for (const std::string& t : texts) {
        for (C to : targets) results.push_back(ConvertText(t, C::UTF_8, to));
        results.push_back(CharsetName(ChooseCharset(t, C::UTF_8, PreferredHeaderCharsets())));
      }
    }
    return results;
  };
  // The reference run finishes before any thread starts, so concurrency cannot affect it.
  const std::vector<std::string> expected = work();
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  // got is sized before the threads start and each thread writes only its own slot, so the result
  // storage itself is never shared.
  for (auto& g : got) threads.emplace_back([&g, &work] { g = work(); });
  for (std::thread& t : threads) t.join();
  for (const auto& g : got) EXPECT_TRUE(g == expected);
}

}  // namespace
}  // namespace kurno::mime
