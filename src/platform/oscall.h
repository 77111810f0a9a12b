#pragma once
// The seam every operating-system call of the file and process operations
// goes through. Production code pays one counter increment and one test per
// call; a test can make the next N calls of a kind fail with an errno of its
// choice and count how often each kind was attempted, which is how the
// retries around copies, moves and deletes are exercised without a real
// locked file or full disk.
namespace kurno::oscall {

enum class Call : unsigned char {
  kOpenSource,  // opening a file to read it
  kCreateTemp,  // creating the temporary file a copy is written to
  kCopyData,    // moving bytes (copy_file_range, read, write)
  kReplace,     // renaming a finished copy into place
  kMove,        // renaming without replacing (and its link fallback)
  kRemove,      // unlink, rmdir
  kSpawn,       // starting a program
  kCount
};

// Test control: the next `times` calls of `call` fail with `error` (after
// the failures already queued for it).
void FailNext(Call call, int times, int error);
// How many calls of `call` were attempted since the last Reset.
unsigned Attempts(Call call);
// Clears pending failures and counters.
void Reset();

// For implementations: counts the attempt and returns true, with errno set,
// when a failure is pending for `call`.
bool Intercept(Call call);

}  // namespace kurno::oscall

// Wraps one OS call that returns -1 with errno on failure.
#define KURNO_OS_CALL(call, expr) (::kurno::oscall::Intercept(call) ? -1 : (expr))
