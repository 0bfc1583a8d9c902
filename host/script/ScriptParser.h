// The host's scripts (tewhost --script FILE): one command a line, read whole before anything
// runs. Words are separated by blanks; a text with blanks is written in double quotes, in which
// \" is a quote, \\ a backslash and \n a line break. A line that is empty or starts with # is
// nothing. Discussions are named by their braced GUID or by a label a discussion command gave.
//
//   signin N                                  the user to sign in as (first command only)
//   user N "name" ["second"] [face F] [state S]        add or change a user
//   discussion LABEL|{GUID} "title" members N,N,... [option 0|1]   add or change a discussion
//   state N online|away|offline               a member's state changes (through the network)
//   rename N "name"                           a member's name changes (through the network)
//   say D N "text"                            a message of member N arrives
//   say-rtf D N "rtf"                         the same with an RTF body
//   say-file D N "text" "file name" "content" [after MS]    a message with a file: incomplete,
//                                             the file MS later (default 0), then complete
//   say-picture D N "text" [after MS]         the same with a picture
//   answer CODE                               the next send is done with CODE (0, -2..-7, -1000)
//   send D "text"                             the signed-in user's text, handed to the host's
//                                             SendData as the plug-in hands its items
//   wait MS                                   the event loop runs MS milliseconds
//   print user N | print discussion D | print queue D | print messages D | print sent
//   open D                                    the host asks the plug-in to view the discussion
//   type D "text"                             the text typed into the window's input editor
//   attach D PATH                             a file inserted as the window's insert-file does;
//                                             a relative PATH is read from the script's folder
//   press D send|close                        the window's send or close button clicked
//   print window D display|members|title|editor|boxes   what the window shows
//   close D                                   the window closed as its close button would
//   expect "text"                             the last print must contain the text
//   main state online|away|offline            the main window's own-state selector
//   main open D                               the discussion opened from the main window's list
//   main new "title" members N,N,... [as LABEL] | main new cancel    the new-discussion action,
//                                             its member dialog answered; LABEL names the
//                                             discussion it makes (and its window) from then on
//   main size W H                             the main window resized
//   main picture PATH [beside D]              a PNG of the main window (with D's window beside it)
//   print main self|contacts|discussions|status|layout|frame   what the main window shows
//   repeat N [NAME] ... end                   the lines between, N times; in their words {NAME}
//                                             (NAME is i unless given) is the turn, 1 to N.
//                                             Repeats nest, each inner one with a name of its own
//   print count D messages                    how many messages of the discussion are stored
//   print window D lines                      how many lines the window's display shows
//
// Bounds: numbers are 32-bit user numbers above 0, faces below the host's count, at most
// kDiscussMemberCapacity members, waits of at most 600000 ms, window sizes of 200 to 16384,
// lines of at most 64 KiB, at most 100000 lines, repeats nested at most 4 deep, at most 200000
// commands and 64 MiB of words once repeats are expanded.
#pragma once

#include "platform/com/Guid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CScriptCommand {
  enum Kind {
    kSignIn,
    kUser,
    kDiscussion,
    kState,
    kRename,
    kSay,
    kSayRtf,
    kSayFile,
    kSayPicture,
    kAnswer,
    kSend,
    kWait,
    kPrintUser,
    kPrintDiscussion,
    kPrintQueue,
    kPrintMessages,
    kPrintSent,
    kExpect,
    kOpen,
    kType,
    kAttach,
    kPress,
    kPrintWindow,
    kClose,
    kMainState,
    kMainOpen,
    kMainNew,
    kMainSize,
    kMainPicture,
    kPrintMain,
    kPrintCount,
  } kind = kWait;
  int nLine = 0;
  std::string turn;            // in a repeat: its counters' values, "d 3, i 7"
  int32_t nUin = 0;            // the user of the command
  GUID discussion{};           // the discussion of the command
  std::string text;            // name, title, message text, RTF, expected text
  std::string second;          // second text; a file's name
  std::string content;         // a file's content
  std::string part;            // press: send or close; print window, print main: what to print;
                               // main new: "cancel" for a cancelled dialog
  int nFace = 0;
  int32_t nState = 0;
  int32_t nOption = 1;
  int nMs = 0;                 // wait, file delay
  int nWidth = 0, nHeight = 0; // main size
  bool bLabel = false;         // main new: discussion is the label's
  bool bBeside = false;        // main picture: the discussion's window beside the main window
  int32_t nCode = 0;
  bool bHasSecond = false, bHasFace = false, bHasState = false;
  std::vector<int32_t> members;

  // How a message names the command: "line 12", or "line 12 (d 3, i 7)" in a repeat.
  std::string Where() const {
    return "line " + std::to_string(nLine) + (turn.empty() ? "" : " (" + turn + ")");
  }
};

// The commands, or nullopt with "line N: why" in *pError. folder is the script's own (with or
// without its trailing '/'), where the files it names by relative paths lie, so that a script
// shipped with its files runs from any working folder; empty: the working folder.
std::optional<std::vector<CScriptCommand>> ParseScript(const std::string& text,
                                                      std::string* pError,
                                                      const std::string& folder = {});
