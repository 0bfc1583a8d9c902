#include "host/dialogs/MemberFilter.h"

bool MatchesMemberFilter(const CDirectoryUser& user, const QString& filter) {
  const QString wanted = filter.trimmed();
  if (wanted.isEmpty()) return true;
  return QString::fromStdString(user.name).contains(wanted, Qt::CaseInsensitive) ||
         QString::fromStdString(user.secondText).contains(wanted, Qt::CaseInsensitive) ||
         QString::number(user.nUin).contains(wanted);
}
