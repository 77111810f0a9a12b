// The token file on Windows: the refresh token sealed with the data
// protection API for the current user (the file's bytes are the sealed
// blob, nothing in the clear), so that another account, another machine or
// a copy of the disk cannot use it. A file that does not unseal for this
// user is refused, not used.
#include <windows.h>
#include <dpapi.h>

#include <memory>
#include <string>

#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_reply.h"
#include "platform/win32/wide.h"

namespace kurno::oauth2 {
namespace {

// A sealed token of at most 8 KiB is well under this; a larger file is not
// one of ours.
constexpr DWORD kMaxFile = 16 * 1024;

// Ties the sealed blob to this use: a blob that the same user sealed for
// another program does not unseal as a token file.
constexpr char kEntropy[] = "KurnoMail OAuth2 refresh token";

Error FileError(ErrorKind kind, const std::string& path, const std::string& why) {
  return MakeError(kind, "OAuth2: arquivo de token " + path + ": " + why);
}

struct HandleCloser {
  void operator()(HANDLE h) const {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The unsealed bytes are wiped before they are freed.
struct SecretBlob {
  DATA_BLOB blob{};
  ~SecretBlob() {
    if (blob.pbData) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
};

DATA_BLOB Entropy() {
  DATA_BLOB e;
  e.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy));
  e.cbData = sizeof kEntropy - 1;
  return e;
}

}  // namespace

Result<std::string> ReadTokenFile(const std::string& path) {
  auto wide = win32::WidePath(path);
  if (!wide) return FileError(ErrorKind::kInvalidInput, path, wide.error().message);
  // A link or junction planted in place of the file is not followed.
  Handle file(CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) {
      return FileError(ErrorKind::kNotFound, path,
                       "não existe; entre uma vez com kurnomail --oauth2-login");
    }
    return FileError(ErrorKind::kAccess, path, win32::WinError(e).message);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info) ||
      GetFileType(file.get()) != FILE_TYPE_DISK) {
    return FileError(ErrorKind::kInvalidInput, path, "não é um arquivo comum");
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return FileError(ErrorKind::kAccess, path, "é um link; o arquivo de token não pode ser um");
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return FileError(ErrorKind::kInvalidInput, path, "não é um arquivo comum");
  }
  if (info.nFileSizeHigh != 0 || info.nFileSizeLow > kMaxFile) {
    return FileError(ErrorKind::kInvalidInput, path, "grande demais para um token");
  }
  std::string bytes(info.nFileSizeLow, '\0');
  DWORD got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    if (!ReadFile(file.get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n,
                  nullptr) ||
        n == 0) {
      return FileError(ErrorKind::kIo, path, "leitura incompleta");
    }
    got += n;
  }
  if (bytes.empty()) {
    return FileError(ErrorKind::kInvalidInput, path,
                     "está vazio; entre de novo com kurnomail --oauth2-login");
  }
  DATA_BLOB sealed;
  sealed.pbData = reinterpret_cast<BYTE*>(bytes.data());
  sealed.cbData = static_cast<DWORD>(bytes.size());
  DATA_BLOB entropy = Entropy();
  SecretBlob plain;
  if (!CryptUnprotectData(&sealed, nullptr, &entropy, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &plain.blob)) {
    return FileError(ErrorKind::kAccess, path,
                     "não pode ser aberto por este usuário do Windows (foi gravado por outro "
                     "usuário ou em outro computador, ou está danificado); entre de novo com "
                     "kurnomail --oauth2-login");
  }
  std::string token(reinterpret_cast<const char*>(plain.blob.pbData), plain.blob.cbData);
  if (!IsTokenText(token)) {
    SecureZeroMemory(token.data(), token.size());
    return FileError(ErrorKind::kInvalidInput, path, "não contém um token válido");
  }
  return token;
}

Status WriteTokenFile(const std::string& path, const std::string& token) {
  if (!IsTokenText(token)) {
    return FileError(ErrorKind::kInvalidInput, path, "o token a gravar não é válido");
  }
  auto wide = win32::WidePath(path);
  if (!wide) return FileError(ErrorKind::kInvalidInput, path, wide.error().message);
  DATA_BLOB plain;
  plain.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(token.data()));
  plain.cbData = static_cast<DWORD>(token.size());
  DATA_BLOB entropy = Entropy();
  DATA_BLOB sealedBlob{};
  if (!CryptProtectData(&plain, L"KurnoMail OAuth2", &entropy, nullptr, nullptr,
                        CRYPTPROTECT_UI_FORBIDDEN, &sealedBlob)) {
    return FileError(ErrorKind::kAccess, path,
                     "o Windows não protegeu o token: " + win32::LastError().message);
  }
  const std::string sealed(reinterpret_cast<const char*>(sealedBlob.pbData), sealedBlob.cbData);
  LocalFree(sealedBlob.pbData);

  const std::wstring temp = *wide + L".new";
  DeleteFileW(temp.c_str());
  Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    return FileError(ErrorKind::kAccess, path, win32::LastError().message);
  }
  DWORD done = 0;
  while (done < sealed.size()) {
    DWORD n = 0;
    if (!WriteFile(file.get(), sealed.data() + done, static_cast<DWORD>(sealed.size() - done), &n,
                   nullptr) ||
        n == 0) {
      file.reset();
      DeleteFileW(temp.c_str());
      return FileError(ErrorKind::kIo, path, "gravação incompleta");
    }
    done += n;
  }
  const bool flushed = FlushFileBuffers(file.get()) != FALSE;
  file.reset();
  if (!flushed) {
    DeleteFileW(temp.c_str());
    return FileError(ErrorKind::kIo, path, "gravação incompleta");
  }
  // A crash leaves the old file or the new one, never half of one.
  if (!MoveFileExW(temp.c_str(), wide->c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const Error e = win32::LastError();
    DeleteFileW(temp.c_str());
    return FileError(ErrorKind::kIo, path, e.message);
  }
  return Success();
}

}  // namespace kurno::oauth2
