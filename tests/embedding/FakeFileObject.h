// A stand-in for the host's file object, served under the file object's class id while a
// CFakeFileObjectClass lives. Its objects count their references, record every call they get
// (one line each, in order, shared by all objects of the class) and draw themselves as a framed
// box with the file's name. The class can be told to leave out IFileObject (so the load goes
// through the load verb) or IOleObject, to refuse creation, or to have no class id.
#pragma once

#include "platform/richedit/ole/OleObjects.h"

#include <string>
#include <vector>

namespace pvtest {

class CFakeFileObjectClass {
 public:
  struct Options {
    bool bFileInterface = true;  // answers IFileObject
    bool bOleObject = true;      // answers IOleObject
    bool bCreate = true;         // the factory makes objects
    bool bClassId = true;        // GetUserClassID succeeds
    // GetFileSize answers the size of the file at the loaded path (0 when there is none) and
    // records "GetFileSize()"; otherwise it answers the path's length, unrecorded.
    bool bSizeFromDisk = false;
  };

  CFakeFileObjectClass() : CFakeFileObjectClass(Options{}) {}
  explicit CFakeFileObjectClass(const Options& options);
  ~CFakeFileObjectClass();
  CFakeFileObjectClass(const CFakeFileObjectClass&) = delete;
  CFakeFileObjectClass& operator=(const CFakeFileObjectClass&) = delete;

  bool Registered() const { return m_dwCookie != 0; }
  Options& Settings() { return m_options; }

  // "LoadFile(/tmp/a)", "DoVerb(1000, /tmp/a)", "DoVerb(0)", "SetContainedObject(1)", ...
  const std::vector<std::string>& Calls() const { return m_calls; }
  // The calls that name a path given to the object: "LoadFile(...)" and "DoVerb(1000, ...)".
  std::vector<std::string> Loads() const;
  void ClearCalls() { m_calls.clear(); }
  int ObjectsMade() const { return m_nMade; }
  int ObjectsAlive() const { return m_nAlive; }

  // For the objects of the class.
  void Record(std::string line) { m_calls.push_back(std::move(line)); }
  void OnObjectMade() {
    ++m_nMade;
    ++m_nAlive;
  }
  void OnObjectGone() { --m_nAlive; }

 private:
  Options m_options;
  DWORD m_dwCookie = 0;
  std::vector<std::string> m_calls;
  int m_nMade = 0;
  int m_nAlive = 0;
};

// The path a fake file object of the class was loaded with; empty for any other object.
std::string LoadedPathOf(IUnknown* pObject);
// The paths of a control's objects, in text order (empty for objects that are no fakes).
std::vector<std::string> LoadedPaths(IRichEditOle* pRichEditOle);

// An object of another kind: IOleObject and IViewObject, no IFileObject. Counted; starts at 1;
// *pnAlive counts the objects alive.
IOleObject* CreatePlainObject(int* pnAlive);

}  // namespace pvtest
