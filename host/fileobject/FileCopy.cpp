#include "host/fileobject/FileCopy_p.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdlib>
#include <vector>

namespace fileobject {

namespace {

// QIODevice::write may write less than it was given.
bool WriteAll(QIODevice& device, std::string_view bytes) {
  std::size_t nDone = 0;
  while (nDone < bytes.size()) {
    const qint64 nWritten =
        device.write(bytes.data() + nDone, static_cast<qint64>(bytes.size() - nDone));
    // Zero counts as failure too, since a device that takes nothing would keep the loop running
    // forever.
    if (nWritten <= 0) return false;
    nDone += static_cast<std::size_t>(nWritten);
  }
  return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& szPath, std::string_view bytes) {
  if (szPath.empty()) return false;
  QSaveFile file(QFile::decodeName(szPath.c_str()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!WriteAll(file, bytes)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool WriteNewFile(const std::string& szPath, std::string_view bytes) {
  if (szPath.empty()) return false;
  QFile file(QFile::decodeName(szPath.c_str()));
  // Returns without remove(): the open also fails when the name is taken, and that file must
  // survive.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  if (WriteAll(file, bytes) && file.flush()) {
    file.close();
    // Read after close(), because closing can itself fail.
    if (file.error() == QFileDevice::NoError) return true;
  }
  file.remove();
  return false;
}

std::string MakePrivateTempFolder() {
  const std::string szPattern =
      QFile::encodeName(QDir::tempPath()).toStdString() + "/tewhost-file-XXXXXX";
  std::vector<char> buffer(szPattern.begin(), szPattern.end());
  // mkdtemp overwrites the X's in place, so it needs a writable, terminated buffer.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return {};  // mkdtemp makes it 0700
  return buffer.data();
}

}  // namespace fileobject
