#include "host/fileobject/FileCopy.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdlib>
#include <vector>

namespace fileobject {

bool WriteFileReplacing(const std::string& szPath, std::string_view bytes) {
  if (szPath.empty()) return false;
  QSaveFile file(QFile::decodeName(szPath.c_str()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Written in pieces: QIODevice::write takes a 64-bit count, but short writes are possible.
  std::size_t nDone = 0;
  while (nDone < bytes.size()) {
    const qint64 nWritten =
        file.write(bytes.data() + nDone, static_cast<qint64>(bytes.size() - nDone));
    if (nWritten <= 0) {
      file.cancelWriting();
      return false;
    }
    nDone += static_cast<std::size_t>(nWritten);
  }
  return file.commit();
}

std::string MakePrivateTempFolder() {
  const std::string szPattern =
      QFile::encodeName(QDir::tempPath()).toStdString() + "/tewhost-file-XXXXXX";
  std::vector<char> buffer(szPattern.begin(), szPattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return {};  // mkdtemp makes it 0700
  return buffer.data();
}

}  // namespace fileobject
