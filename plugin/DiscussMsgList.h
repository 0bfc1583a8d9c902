// CDiscussMsgList: the message list of one discussion window. Each stored item of the
// discussion becomes one entry: the heading is the item's time and its sender's display name,
// "2004-03-05 14:07:09 (guest)", the text the item's plain text.
#pragma once

#include "msglist/MsgListDlg.h"

class CDiscussMsgList : public CMsgListDlg {
 public:
  CDiscussMsgList() : CMsgListDlg(nullptr) {}

  // Every item gets a row: one without a text gives an empty entry.
  BOOL ParsePluginData(ITEWPluginData* pItem, MsgListItem* pEntry) override;
};
