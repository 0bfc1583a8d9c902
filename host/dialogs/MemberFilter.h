// Which users the member dialog's filter box lets through.
#pragma once

#include "host/directory/HostDirectory.h"

#include <QString>

// The filter, trimmed, occurs in the user's name, second text or number. Letters of cased
// scripts (Latin, Greek, Cyrillic) compare without case; Chinese and every other text compare as
// plain substrings. An empty filter lets everyone through.
bool MatchesMemberFilter(const CDirectoryUser& user, const QString& filter);
