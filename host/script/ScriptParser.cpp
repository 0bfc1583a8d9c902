#include "host/script/ScriptParser.h"

#include "host/directory/HostDirectory.h"
#include "kestrum/Records.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

constexpr std::size_t kMaxLineBytes = 64 * 1024;
constexpr int kMaxLines = 100000;
constexpr int kMaxWaitMs = 600000;
// Repeats: the commands a script makes once they are expanded, and how deep they nest.
constexpr int64_t kMaxCommands = 200000;
constexpr std::size_t kMaxExpandedBytes = 64u << 20;  // the words of all commands together
constexpr std::size_t kMaxRepeatDepth = 4;

// Splits a line into words and quoted texts; false with the reason for an unclosed quote.
bool SplitLine(const std::string& line, std::vector<std::string>* pWords, std::string* pError) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool bClosed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          bClosed = true;
          break;
        }
        if (c == '\\' && i < line.size()) {
          const char e = line[i++];
          word += e == 'n' ? '\n' : e;
        } else {
          word += c;
        }
      }
      if (!bClosed) {
        *pError = "a quoted text is not closed";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
    }
    pWords->push_back(std::move(word));
  }
  return true;
}

bool ToInt(const std::string& word, int64_t nLow, int64_t nHigh, int64_t* pValue) {
  int64_t n = 0;
  const auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  if (ec != std::errc() || p != word.data() + word.size() || n < nLow || n > nHigh) return false;
  *pValue = n;
  return true;
}

class CLineParser {
 public:
  CLineParser(std::vector<std::string> words, std::map<std::string, GUID>* pLabels)
      : m_words(std::move(words)), m_pLabels(pLabels) {}

  bool AtEnd() const { return m_nNext >= m_words.size(); }
  std::string Error() const { return m_error; }

  bool Word(std::string* pWord, const char* szWhat) {
    if (AtEnd()) return Fail(std::string(szWhat) + " is missing");
    *pWord = m_words[m_nNext++];
    return true;
  }
  bool Peek(const char* szWord) const { return !AtEnd() && m_words[m_nNext] == szWord; }
  bool User(int32_t* pUin) {
    std::string word;
    int64_t n = 0;
    if (!Word(&word, "a user number")) return false;
    if (!ToInt(word, 1, 0x7FFFFFFF, &n)) return Fail(word + " is not a user number");
    *pUin = int32_t(n);
    return true;
  }
  bool Number(int64_t nLow, int64_t nHigh, const char* szWhat, int64_t* pValue) {
    std::string word;
    if (!Word(&word, szWhat)) return false;
    if (!ToInt(word, nLow, nHigh, pValue))
      return Fail(word + " is not " + szWhat + " (" + std::to_string(nLow) + " to " +
                  std::to_string(nHigh) + ")");
    return true;
  }
  bool State(int32_t* pState) {
    std::string word;
    if (!Word(&word, "a state")) return false;
    if (word == "online") *pState = kStateOnline;
    else if (word == "offline") *pState = kStateOffline;
    else if (word == "away") *pState = kStateAway;
    else return Fail(word + " is not online, away or offline");
    return true;
  }
  // A discussion already named; with bDefine a new label is bound to a new GUID.
  bool Discussion(GUID* pId, bool bDefine) {
    std::string word;
    if (!Word(&word, "a discussion")) return false;
    if (word.starts_with("{")) {
      if (!GuidFromString(word, pId)) return Fail(word + " is not a GUID");
      return true;
    }
    auto it = m_pLabels->find(word);
    if (it != m_pLabels->end()) {
      *pId = it->second;
      return true;
    }
    if (!bDefine) return Fail("no discussion is named " + word);
    CoCreateGuid(pId);
    (*m_pLabels)[word] = *pId;
    return true;
  }
  // A label no command gave yet, bound to a new GUID.
  bool NewLabel(GUID* pId) {
    std::string word;
    if (!Word(&word, "a label")) return false;
    if (word.starts_with("{") || m_pLabels->count(word))
      return Fail(word + " is no new label");
    CoCreateGuid(pId);
    (*m_pLabels)[word] = *pId;
    return true;
  }
  bool Members(std::vector<int32_t>* pMembers) {
    std::string word;
    if (!Word(&word, "the members")) return false;
    std::stringstream list(word);
    for (std::string item; std::getline(list, item, ',');) {
      int64_t n = 0;
      if (!ToInt(item, 1, 0x7FFFFFFF, &n)) return Fail(item + " is not a user number");
      if (pMembers->size() >= kDiscussMemberCapacity)
        return Fail("a discussion has at most " + std::to_string(kDiscussMemberCapacity) +
                    " members");
      pMembers->push_back(int32_t(n));
    }
    if (pMembers->empty()) return Fail("a discussion needs members");
    return true;
  }
  bool After(int* pMs) {
    if (!Peek("after")) return true;
    ++m_nNext;
    int64_t n = 0;
    if (!Number(0, kMaxWaitMs, "a delay in milliseconds", &n)) return false;
    *pMs = int(n);
    return true;
  }
  bool End() {
    if (AtEnd()) return true;
    return Fail("unexpected " + m_words[m_nNext]);
  }
  bool Fail(std::string why) {
    if (m_error.empty()) m_error = std::move(why);
    return false;
  }

 private:
  std::vector<std::string> m_words;
  std::size_t m_nNext = 1;  // after the command's name
  std::map<std::string, GUID>* m_pLabels;
  std::string m_error;
};

bool ParseUser(CLineParser& p, CScriptCommand* c) {
  if (!p.User(&c->nUin) || !p.Word(&c->text, "a name")) return false;
  if (!p.AtEnd() && !p.Peek("face") && !p.Peek("state")) {
    c->bHasSecond = true;
    p.Word(&c->second, "a second text");
  }
  while (!p.AtEnd()) {
    std::string key;
    p.Word(&key, "face or state");
    int64_t n = 0;
    if (key == "face") {
      if (!p.Number(0, kHostFaceCount - 1, "a face", &n)) return false;
      c->nFace = int(n);
      c->bHasFace = true;
    } else if (key == "state") {
      if (!p.State(&c->nState)) return false;
      c->bHasState = true;
    } else {
      return p.Fail("unexpected " + key);
    }
  }
  return true;
}

bool ParseMain(CLineParser& p, CScriptCommand* c) {
  using K = CScriptCommand;
  std::string what;
  if (!p.Word(&what, "what the main window does")) return false;
  if (what == "state") return (c->kind = K::kMainState, p.State(&c->nState) && p.End());
  if (what == "open") return (c->kind = K::kMainOpen, p.Discussion(&c->discussion, false) && p.End());
  if (what == "size") {
    c->kind = K::kMainSize;
    int64_t nWidth = 0, nHeight = 0;
    if (!p.Number(200, 16384, "a width", &nWidth) || !p.Number(200, 16384, "a height", &nHeight))
      return false;
    c->nWidth = int(nWidth);
    c->nHeight = int(nHeight);
    return p.End();
  }
  if (what == "picture") {
    c->kind = K::kMainPicture;
    if (!p.Word(&c->text, "a file")) return false;
    if (c->text.empty()) return p.Fail("the file is empty");
    if (p.Peek("beside")) {
      std::string key;
      p.Word(&key, "beside");
      if (!p.Discussion(&c->discussion, false)) return false;
      c->bBeside = true;
    }
    return p.End();
  }
  if (what == "new") {
    c->kind = K::kMainNew;
    if (p.Peek("cancel")) return p.Word(&c->part, "cancel") && p.End();
    std::string key;
    if (!p.Word(&c->text, "a title")) return false;
    if (!p.Word(&key, "members") || key != "members") return p.Fail("members is missing");
    if (!p.Members(&c->members)) return false;
    if (p.Peek("as")) {
      p.Word(&key, "as");
      if (!p.NewLabel(&c->discussion)) return false;
      c->bLabel = true;
    }
    return p.End();
  }
  return p.Fail("main knows state, open, new, size and picture, not " + what);
}

bool ParseLine(CLineParser& p, const std::string& name, CScriptCommand* c) {
  using K = CScriptCommand;
  int64_t n = 0;
  if (name == "signin") return (c->kind = K::kSignIn, p.User(&c->nUin) && p.End());
  if (name == "user") return (c->kind = K::kUser, ParseUser(p, c));
  if (name == "discussion") {
    c->kind = K::kDiscussion;
    if (!p.Discussion(&c->discussion, true) || !p.Word(&c->text, "a title")) return false;
    std::string key;
    if (!p.Word(&key, "members") || key != "members") return p.Fail("members is missing");
    if (!p.Members(&c->members)) return false;
    if (p.Peek("option")) {
      p.Word(&key, "option");
      if (!p.Number(0, 1, "an option flag", &n)) return false;
      c->nOption = int32_t(n);
    }
    return p.End();
  }
  if (name == "state") return (c->kind = K::kState, p.User(&c->nUin) && p.State(&c->nState) && p.End());
  if (name == "rename")
    return (c->kind = K::kRename, p.User(&c->nUin) && p.Word(&c->text, "a name") && p.End());
  if (name == "say" || name == "say-rtf") {
    c->kind = name == "say" ? K::kSay : K::kSayRtf;
    return p.Discussion(&c->discussion, false) && p.User(&c->nUin) && p.Word(&c->text, "a text") &&
           p.End();
  }
  if (name == "say-file")
    return (c->kind = K::kSayFile,
            p.Discussion(&c->discussion, false) && p.User(&c->nUin) && p.Word(&c->text, "a text") &&
                p.Word(&c->second, "a file name") && p.Word(&c->content, "the file's content") &&
                p.After(&c->nMs) && p.End());
  if (name == "say-picture")
    return (c->kind = K::kSayPicture, p.Discussion(&c->discussion, false) && p.User(&c->nUin) &&
                                          p.Word(&c->text, "a text") && p.After(&c->nMs) &&
                                          p.End());
  if (name == "answer") {
    c->kind = K::kAnswer;
    if (!p.Number(-1000, 0, "a done code", &n)) return false;
    if (n == -1 || (n < -7 && n != -1000))
      return p.Fail(std::to_string(n) + " is not a done code of the host (0, -2 to -7, -1000)");
    c->nCode = int32_t(n);
    return p.End();
  }
  if (name == "send")
    return (c->kind = K::kSend,
            p.Discussion(&c->discussion, false) && p.Word(&c->text, "a text") && p.End());
  if (name == "wait") {
    c->kind = K::kWait;
    if (!p.Number(0, kMaxWaitMs, "a wait in milliseconds", &n)) return false;
    c->nMs = int(n);
    return p.End();
  }
  if (name == "print") {
    std::string what;
    if (!p.Word(&what, "what to print")) return false;
    if (what == "user") return (c->kind = K::kPrintUser, p.User(&c->nUin) && p.End());
    if (what == "sent") return (c->kind = K::kPrintSent, p.End());
    if (what == "window") {
      c->kind = K::kPrintWindow;
      if (!p.Discussion(&c->discussion, false) || !p.Word(&c->part, "what of the window"))
        return false;
      if (c->part != "display" && c->part != "members" && c->part != "title" &&
          c->part != "editor" && c->part != "boxes" && c->part != "lines")
        return p.Fail("print window knows display, lines, members, title, editor and boxes, not " +
                      c->part);
      return p.End();
    }
    if (what == "main") {
      c->kind = K::kPrintMain;
      if (!p.Word(&c->part, "what of the main window")) return false;
      if (c->part != "self" && c->part != "contacts" && c->part != "discussions" &&
          c->part != "status" && c->part != "layout" && c->part != "frame")
        return p.Fail("print main knows self, contacts, discussions, status, layout and frame, not " +
                      c->part);
      return p.End();
    }
    if (what == "discussion" || what == "queue" || what == "messages") {
      c->kind = what == "discussion" ? K::kPrintDiscussion
                : what == "queue"    ? K::kPrintQueue
                                     : K::kPrintMessages;
      return p.Discussion(&c->discussion, false) && p.End();
    }
    if (what == "count") {
      c->kind = K::kPrintCount;
      if (!p.Discussion(&c->discussion, false) || !p.Word(&c->part, "what to count")) return false;
      if (c->part != "messages") return p.Fail("print count knows messages, not " + c->part);
      return p.End();
    }
    return p.Fail("print knows user, discussion, queue, messages, count, sent, window and main, not " +
                  what);
  }
  if (name == "open" || name == "close")
    return (c->kind = name == "open" ? K::kOpen : K::kClose,
            p.Discussion(&c->discussion, false) && p.End());
  if (name == "type")
    return (c->kind = K::kType,
            p.Discussion(&c->discussion, false) && p.Word(&c->text, "a text") && p.End());
  if (name == "attach") {
    c->kind = K::kAttach;
    if (!p.Discussion(&c->discussion, false) || !p.Word(&c->text, "a file")) return false;
    if (c->text.empty()) return p.Fail("the file is empty");
    return p.End();
  }
  if (name == "press") {
    c->kind = K::kPress;
    if (!p.Discussion(&c->discussion, false) || !p.Word(&c->part, "a button")) return false;
    if (c->part != "send" && c->part != "close")
      return p.Fail("press knows send and close, not " + c->part);
    return p.End();
  }
  if (name == "main") return ParseMain(p, c);
  if (name == "expect")
    return (c->kind = K::kExpect, p.Word(&c->text, "the expected text") && p.End());
  return p.Fail("unknown command " + name);
}

// The lines of a script with their words, and the blocks of its repeats.
struct CScriptLine {
  int nLine = 0;
  std::vector<std::string> words;
  std::size_t nEnd = 0;  // a repeat: the index of its end
};

// One counter of the repeats around a line: its name and this turn's value.
struct CCounter {
  std::string name;
  int64_t nValue = 0;
};

// The word with {NAME} of every counter replaced by the counter's value; braces that name no
// counter (a GUID, a text) stay as they are.
std::string Substituted(const std::string& word, const std::vector<CCounter>& counters) {
  if (counters.empty() || word.find('{') == std::string::npos) return word;
  std::string out;
  for (std::size_t i = 0; i < word.size();) {
    bool bReplaced = false;
    if (word[i] == '{')
      for (const CCounter& counter : counters)
        if (word.compare(i + 1, counter.name.size(), counter.name) == 0 &&
            i + 1 + counter.name.size() < word.size() && word[i + 1 + counter.name.size()] == '}') {
          out += std::to_string(counter.nValue);
          i += counter.name.size() + 2;
          bReplaced = true;
          break;
        }
    if (!bReplaced) out += word[i++];
  }
  return out;
}

class CScriptExpander {
 public:
  // folder: where the relative paths of files to attach start; empty: the working folder.
  CScriptExpander(const std::vector<CScriptLine>& lines, const std::string& folder,
                  std::string* pError)
      : m_lines(lines), m_folder(folder), m_pError(pError) {}

  // The commands of lines [nBegin, nEnd), each repeat's body as often as it says.
  bool Expand(std::size_t nBegin, std::size_t nEnd) {
    for (std::size_t i = nBegin; i < nEnd; ++i) {
      const CScriptLine& line = m_lines[i];
      std::vector<std::string> words;
      for (const std::string& word : line.words) words.push_back(Substituted(word, m_counters));
      if (words[0] == "repeat") {
        CCounter counter;
        if (!Repeat(line, words, &counter)) return false;
        m_counters.push_back(counter);
        for (int64_t n = 1; n <= counter.nValue; ++n) {
          m_counters.back().nValue = n;
          if (!Expand(i + 1, line.nEnd)) return false;
        }
        m_counters.pop_back();
        i = line.nEnd;
        continue;
      }
      CScriptCommand command;
      command.nLine = line.nLine;
      command.turn = Turn();
      CLineParser parser(words, &m_labels);
      if (!ParseLine(parser, words[0], &command)) return Fail(line, parser.Error());
      if (command.kind == CScriptCommand::kSignIn && !m_commands.empty())
        return Fail(line, "signin must be the script's first command");
      if (command.kind == CScriptCommand::kAttach && !m_folder.empty() &&
          std::filesystem::path(command.text).is_relative())
        command.text = (std::filesystem::path(m_folder) / command.text).string();
      if (m_commands.size() >= std::size_t(kMaxCommands))
        return Fail(line, "a script has at most " + std::to_string(kMaxCommands) +
                              " commands once its repeats are expanded");
      for (const std::string& word : words) m_nBytes += word.size();
      if (m_nBytes > kMaxExpandedBytes)
        return Fail(line, "a script comes to more than 64 MiB once its repeats are expanded");
      m_commands.push_back(std::move(command));
    }
    return true;
  }

  std::vector<CScriptCommand> TakeCommands() { return std::move(m_commands); }

 private:
  // "repeat N [NAME]": N turns of the body, its counter NAME (i unless named) from 1 to N.
  bool Repeat(const CScriptLine& line, const std::vector<std::string>& words, CCounter* pCounter) {
    CLineParser parser(words, &m_labels);
    if (!parser.Number(1, kMaxCommands, "a number of turns", &pCounter->nValue))
      return Fail(line, parser.Error());
    pCounter->name = "i";
    if (!parser.AtEnd()) parser.Word(&pCounter->name, "a counter");
    if (!parser.End()) return Fail(line, parser.Error());
    const std::string& name = pCounter->name;
    if (name.empty() || name.size() > 16 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      return Fail(line, name + " is not a counter's name (a to z, at most 16 letters)");
    for (const CCounter& outer : m_counters)
      if (outer.name == name)
        return Fail(line, "the counter " + name +
                              " already counts an outer repeat: an inner one needs another name");
    return true;
  }

  // "line N: why", with the counters' values when the line is repeated.
  bool Fail(const CScriptLine& line, const std::string& why) {
    CScriptCommand where;
    where.nLine = line.nLine;
    where.turn = Turn();
    *m_pError = where.Where() + ": " + why;
    return false;
  }
  // The counters' values now, "d 3, i 7"; empty outside repeats.
  std::string Turn() const {
    std::string turn;
    for (const CCounter& counter : m_counters)
      turn += (turn.empty() ? "" : ", ") + counter.name + " " + std::to_string(counter.nValue);
    return turn;
  }

  const std::vector<CScriptLine>& m_lines;
  const std::string& m_folder;
  std::string* m_pError;
  std::vector<CCounter> m_counters;
  std::map<std::string, GUID> m_labels;
  std::vector<CScriptCommand> m_commands;
  std::size_t m_nBytes = 0;
};

// Splits every line and pairs each repeat with its end; false with "line N: why".
bool ReadLines(const std::string& text, std::vector<CScriptLine>* pLines, std::string* pError) {
  std::stringstream lines(text);
  std::vector<std::size_t> open;  // the repeats not yet ended, innermost last
  int nLine = 0;
  const auto fail = [&](int nAt, const std::string& why) {
    *pError = "line " + std::to_string(nAt) + ": " + why;
    return false;
  };
  for (std::string line; std::getline(lines, line);) {
    ++nLine;
    if (nLine > kMaxLines) return fail(nLine, "a script has at most " + std::to_string(kMaxLines) + " lines");
    if (line.size() > kMaxLineBytes) return fail(nLine, "the line is longer than 64 KiB");
    std::vector<std::string> words;
    std::string why;
    if (!SplitLine(line, &words, &why)) return fail(nLine, why);
    if (words.empty() || words[0].starts_with("#")) continue;
    if (words[0] == "end") {
      if (words.size() > 1) return fail(nLine, "unexpected " + words[1]);
      if (open.empty()) return fail(nLine, "end without a repeat");
      if (open.back() + 1 == pLines->size())
        return fail((*pLines)[open.back()].nLine, "the repeat has nothing to repeat");
      (*pLines)[open.back()].nEnd = pLines->size();
      open.pop_back();
    } else if (words[0] == "repeat" && open.size() >= kMaxRepeatDepth) {
      return fail(nLine, "repeats nest at most " + std::to_string(kMaxRepeatDepth) + " deep");
    } else if (words[0] == "repeat") {
      open.push_back(pLines->size());
    }
    pLines->push_back({nLine, std::move(words), 0});
  }
  if (!open.empty()) return fail((*pLines)[open.back()].nLine, "the repeat has no end");
  return true;
}

}  // namespace

std::optional<std::vector<CScriptCommand>> ParseScript(const std::string& text,
                                                      std::string* pError,
                                                      const std::string& folder) {
  std::vector<CScriptLine> lines;
  if (!ReadLines(text, &lines, pError)) return std::nullopt;
  CScriptExpander expander(lines, folder, pError);
  if (!expander.Expand(0, lines.size())) return std::nullopt;
  return expander.TakeCommands();
}
