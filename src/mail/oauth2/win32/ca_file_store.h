#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <memory>
#include <string>

#include "platform/result.h"

// The certificates of a PEM file (the CertCAFile setting) as an in-memory
// certificate store, for checking a server's chain against them alone.
namespace kurno::oauth2 {

struct StoreCloser {
  void operator()(void* store) const { CertCloseStore(store, 0); }
};
using CaFileStore = std::unique_ptr<void, StoreCloser>;

// Every "CERTIFICATE" block of the file; a file that cannot be read, a
// block that does not decode or a file with none is an error naming it.
Result<CaFileStore> LoadCaFile(const std::string& path);

}  // namespace kurno::oauth2
