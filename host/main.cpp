// tewhost, the reference host: loads the plug-in library, registers it, finds its registration,
// creates the plug-in through its class factory, gives it a site with the host's modules, drives
// it through start-up, and unloads it again, reporting each step with its result.
//
//   tewhost [--user N] [--profile DIR] [--plugin PATH | --plugin=PATH] [--once]
//           [--script FILE|-] [--help]
//
// Without --plugin the library is looked for beside the host (../lib/libparlavox.so from the
// host's folder, which is the layout of both the build tree and an install prefix). With a
// display and without --once the host then runs: the embedded network up, its main window
// (host/mainwindow) shown until it is closed. Without a display, or with --once, it unloads the
// plug-in right after start-up. With --script it runs the script (host/script) headless, the
// network quiet and the main window off screen, then unloads. Exit status 0 when every step succeeded; 1 when a
// step failed (the reason on standard error); 2 for a wrong command line. The command line is the
// host's own: Qt is given none of it.
#include "host/HostLog.h"
#include "host/HostResources.h"
#include "host/HostServices.h"
#include "host/mainwindow/MainWindow.h"
#include "host/mainwindow/ScriptMainWindow.h"
#include "host/directory/DemoDirectory.h"
#include "host/directory/HostDirectory.h"
#include "host/HostSite.h"
#include "host/ModuleLookup.h"
#include "host/PluginLoader.h"
#include "host/QuitOnSignal.h"
#include "host/RegistrationReader.h"
#include "host/fileobject/FileObjectClass.h"
#include "host/modules/MemberPicker.h"
#include "host/modules/ModuleSet.h"
#include "host/modules/StatusModule.h"
#include "host/PluginDriver.h"
#include "host/modules/EventsModule.h"
#include "host/network/ArrivalPath.h"
#include "host/network/EmbeddedNetwork.h"
#include "host/network/ItemQueues.h"
#include "host/network/SendPath.h"
#include "host/script/ScriptParser.h"
#include "host/script/ScriptPicker.h"
#include "host/script/ScriptRunner.h"
#include "tewzip/TewZip.h"
#include "host/store/UserFolder.h"
#include "kestrum/HostModules.h"
#include "kestrum/PluginHost.h"
#include "kestrum/PluginRegistration.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/os/ProcessPaths.h"
#include "platform/ui/resources/ResourceSource.h"

#include <QApplication>
#include <QWidget>

#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <climits>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The number of the user this host signs in unless told otherwise.
constexpr LONG kDefaultUser = 88;

std::string HresultText(HRESULT hr) {
  struct Name {
    HRESULT hr;
    const char* szName;
  };
  static constexpr Name kNames[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_POINTER, "E_POINTER"},
      {E_FAIL, "E_FAIL"},
      {E_UNEXPECTED, "E_UNEXPECTED"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
      {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
      {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
      {SELFREG_E_CLASS, "SELFREG_E_CLASS"},
  };
  char szHex[16];
  std::snprintf(szHex, sizeof(szHex), "0x%08X", static_cast<unsigned>(hr));
  for (const Name& name : kNames)
    if (name.hr == hr) return std::string(name.szName) + " (" + szHex + ")";
  return szHex;
}

void Step(const char* szWhat, HRESULT hr) {
  std::printf("tewhost: %-34s %s\n", szWhat, HresultText(hr).c_str());
}

int Fail(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "tewhost: error: %s\n", message.c_str());
  return 1;
}

bool HasEnvironment(const char* szName) {
  const char* szValue = std::getenv(szName);
  return szValue != nullptr && *szValue != '\0';
}

// Qt keeps its per-user runtime files in XDG_RUNTIME_DIR. Outside a desktop session (a service, a
// test) there is none, and Qt would warn on every start that it picks a folder itself; the host
// picks one of its own, private to the user, first.
void EnsureRuntimeFolder() {
  if (HasEnvironment("XDG_RUNTIME_DIR")) return;
  const std::string folder = "/tmp/runtime-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);  // when it exists already, Qt checks its owner and rights
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

constexpr const char* kUsage =
    "usage: tewhost [--user N] [--profile DIR] [--plugin PATH] [--once] [--script FILE|-] "
    "[--help]";

int Usage(const std::string& why) {
  std::fprintf(stderr, "tewhost: %s\n%s\n", why.c_str(), kUsage);
  return 2;
}

// The host's own options, read before anything of Qt sees the command line.
struct CCommandLine {
  std::string pluginPath;  // empty: the default library
  LONG nUser = kDefaultUser;
  std::string profile;  // empty: the XDG data folder
  bool bOnce = false;
  std::string script;  // empty: none; "-": standard input
  bool bHelp = false;
};

// The value of an option given as "--name VALUE" or "--name=VALUE" at argv[*pI]; nullopt when
// argv[*pI] is not that option. An empty value is an empty view.
std::optional<std::string_view> OptionValue(int argc, char** argv, int* pI, std::string_view name,
                                            bool* pMissing) {
  const std::string_view arg = argv[*pI];
  *pMissing = false;
  if (arg == name) {
    if (*pI + 1 >= argc) {
      *pMissing = true;
      return std::string_view();
    }
    return std::string_view(argv[++*pI]);
  }
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=')
    return arg.substr(name.size() + 1);
  return std::nullopt;
}

// Reads argv into pLine. Nothing when the command line is good; otherwise the exit status of the
// usage error, which is written.
std::optional<int> ParseCommandLine(int argc, char** argv, CCommandLine* pLine) {
  bool bPluginGiven = false, bUserGiven = false, bProfileGiven = false, bScriptGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    bool bMissing = false;
    if (std::optional<std::string_view> value = OptionValue(argc, argv, &i, "--plugin", &bMissing)) {
      if (bMissing) return Usage("--plugin needs a path");
      if (value->empty()) return Usage("--plugin was given an empty path");
      if (bPluginGiven) return Usage("--plugin was given twice");
      bPluginGiven = true;
      pLine->pluginPath = *value;
    } else if ((value = OptionValue(argc, argv, &i, "--user", &bMissing))) {
      if (bMissing) return Usage("--user needs a user number");
      if (bUserGiven) return Usage("--user was given twice");
      char* pEnd = nullptr;
      const std::string number(*value);
      const long nUser = std::strtol(number.c_str(), &pEnd, 10);
      if (number.empty() || *pEnd != '\0' || nUser <= 0 || nUser > 0x7FFFFFFF)
        return Usage("--user " + number + " is not a user number (1 to 2147483647)");
      bUserGiven = true;
      pLine->nUser = LONG(nUser);
    } else if ((value = OptionValue(argc, argv, &i, "--profile", &bMissing))) {
      if (bMissing || value->empty()) return Usage("--profile needs a folder");
      if (bProfileGiven) return Usage("--profile was given twice");
      bProfileGiven = true;
      pLine->profile = *value;
    } else if ((value = OptionValue(argc, argv, &i, "--script", &bMissing))) {
      if (bMissing || value->empty()) return Usage("--script needs a file (or - for standard input)");
      if (bScriptGiven) return Usage("--script was given twice");
      bScriptGiven = true;
      pLine->script = *value;
    } else if (arg == "--once") {
      pLine->bOnce = true;
    } else if (arg == "--help" || arg == "-h") {
      pLine->bHelp = true;
    } else {
      return Usage("unknown argument " + std::string(arg));
    }
  }
  return std::nullopt;
}

// The profile folder takes the place of the XDG data folder for everything the host keeps.
// Empty when it can be used; otherwise why not.
std::string UseProfile(const std::string& profile) {
  if (::mkdir(profile.c_str(), 0700) != 0 && errno != EEXIST)
    return "the profile folder " + profile + " cannot be made: " + std::strerror(errno);
  char szResolved[PATH_MAX];
  if (!::realpath(profile.c_str(), szResolved))
    return "the profile folder " + profile + " cannot be used: " + std::strerror(errno);
  ::setenv("XDG_DATA_HOME", szResolved, 1);
  return {};
}

// The signed-in user's directory, seeded with the demo's users and discussions when it is new.
std::unique_ptr<CHostDirectory> OpenDirectory(LONG nUser, std::string* pError) {
  const std::string folder = HostUserFolder(nUser, pError);
  if (folder.empty()) return nullptr;
  std::unique_ptr<CHostDirectory> pDirectory =
      CHostDirectory::Open(DirectoryPathIn(folder), pError);
  if (!pDirectory) return nullptr;
  if (pDirectory->IsNew() && !SeedDemoDirectory(*pDirectory, nUser, pError))
    return nullptr;
  std::printf("tewhost: directory %s %s, %zu users, %zu discussions\n",
              pDirectory->Path().c_str(), pDirectory->IsNew() ? "made" : "opened",
              pDirectory->Users().size(), pDirectory->Discussions().size());
  return pDirectory;
}

void ReportModuleRequests(const CModuleLookup& lookup) {
  for (const CModuleLookup::CRequest& request : lookup.Requests())
    std::printf("tewhost:   plug-in asked for module %s %zu time(s): %s\n",
                GuidToString(request.module).c_str(), request.nCount,
                request.bGiven ? "given" : "absent");
}

void ReportProperties(const CHostSite& site) {
  for (const auto& [id, value] : site.Properties()) {
    if (value.vt == VT_I4)
      std::printf("tewhost:   plug-in set property %d = %d\n", id, value.lVal);
    else
      std::printf("tewhost:   plug-in set property %d (type %u)\n", id, value.vt);
  }
}

// What the host does once the user is signed in, before the plug-in is unloaded.
enum class RunMode {
  kOnce,         // nothing: start-up, then unloading
  kInteractive,  // the main window, until it is closed
  kScript,       // the script's commands
};

// The script of a run, parsed before anything runs.
std::vector<CScriptCommand> g_script;

// Reads and parses the script; nothing when it is good, otherwise the exit status (2), with the
// reason written.
std::optional<int> ReadScript(const std::string& path) {
  constexpr std::size_t kMaxScriptBytes = 16u << 20;
  std::string text;
  std::FILE* pFile = path == "-" ? stdin : nullptr;
  int fd = -1;
  if (!pFile) {
    fd = TewOpenRegularFile(path.c_str());
    if (fd >= 0) pFile = ::fdopen(fd, "rb");
  }
  if (!pFile) {
    std::fprintf(stderr, "tewhost: the script %s cannot be read: %s\n", path.c_str(),
                 std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return 2;
  }
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0;) {
    text.append(buffer, n);
    if (text.size() > kMaxScriptBytes) {
      std::fprintf(stderr, "tewhost: the script %s is larger than 16 MiB\n", path.c_str());
      if (pFile != stdin) std::fclose(pFile);
      return 2;
    }
  }
  if (pFile != stdin) std::fclose(pFile);
  std::string error;
  // A script's files are read from its own folder; one from standard input names them from here.
  std::optional<std::vector<CScriptCommand>> commands =
      ParseScript(text, &error, path == "-" ? std::string() : FolderOfPath(path));
  if (!commands) {
    std::fprintf(stderr, "tewhost: script %s\n", error.c_str());
    return 2;
  }
  g_script = std::move(*commands);
  return std::nullopt;
}

// Shows the main window and runs Qt's loop until it is closed; the plug-in's windows that are still
// open close when it is detached.
void RunInteractive(CMainWindow& window) {
  window.SetClosedCallback([] { QApplication::quit(); });
  window.show();
  std::printf("tewhost: the main window is shown; the host runs until it is closed\n");
  QApplication::exec();
}

// Runs the script with the main window made off screen for its main commands, and the member
// dialog answered by the script. 0, or the exit status of a failure.
int RunScriptMode(CHostServices& host, CMainWindow& window) {
  CScriptMemberPicker picker;
  host.session.pPicker = &picker;
  window.show();
  CScriptMainWindow main(&window, &host);
  CScriptHost script{host.session.pDirectory, host.pNetwork.get(), &host.queues,
                     host.pPluginStore.Get(), host.Site(), host.session.nSelfUin,
                     host.session.pPlugin, &main, &picker};
  std::string error;
  const int nStatus = RunScript(g_script, script, &error) != 0 ? Fail("script " + error) : 0;
  host.session.pPicker = &host.picker;
  return nStatus;
}

// Drives a created plug-in from Attach to Detach. Returns 0, or the exit status of a failure.
int DrivePlugin(IKestrumPlugin* pPlugin, CHostServices& host, RunMode mode) {
  BSTR bstrName = nullptr;
  HRESULT hr = pPlugin->GetModuleName(&bstrName);
  Step("GetModuleName", hr);
  if (SUCCEEDED(hr)) {
    std::u16string_view name = BstrView(bstrName);
    std::string text(name.begin(), name.end());  // module names are ASCII
    std::printf("tewhost:   module name \"%s\"\n", text.c_str());
  }
  SysFreeString(bstrName);

  hr = pPlugin->Attach(host.Site());
  Step("Attach", hr);
  if (FAILED(hr)) return Fail("the plug-in refused the host's site: " + HresultText(hr));

  int nStatus = 0;
  hr = pPlugin->Initialize();
  Step("Initialize", hr);
  ReportModuleRequests(*host.pModules->Lookup());
  std::printf("tewhost:   status module answered GetSelfStatus %d time(s)\n",
              host.pModules->Status()->GetSelfStatusCalls());
  if (hr != S_OK) nStatus = Fail("Initialize failed: " + HresultText(hr));

  if (nStatus == 0) {
    hr = pPlugin->OnPluginInitialize();
    Step("OnPluginInitialize", hr);
    ReportProperties(*host.pSite);
    if (hr != S_OK) nStatus = Fail("OnPluginInitialize failed: " + HresultText(hr));
  }
  if (nStatus == 0) {
    hr = pPlugin->OnSetUser(host.session.nSelfUin);
    Step(("OnSetUser(" + std::to_string(host.session.nSelfUin) + ")").c_str(), hr);
    if (FAILED(hr)) nStatus = Fail("OnSetUser failed: " + HresultText(hr));
  }
  if (nStatus == 0) {
    CPluginDriver driver(pPlugin);
    host.session.pPlugin = &driver;
    // The main window hears the network come up; it stands between the host and the driver.
    std::unique_ptr<CMainWindow> pWindow;
    if (mode != RunMode::kOnce) pWindow = std::make_unique<CMainWindow>(host);
    if (mode == RunMode::kScript) pWindow->SetKeepsLayout(false);
    host.StartNetwork();
    if (host.session.pEvents) host.session.pEvents->FireDirectoryLoaded();
    if (mode == RunMode::kInteractive) RunInteractive(*pWindow);
    if (mode == RunMode::kScript) nStatus = RunScriptMode(host, *pWindow);
    pWindow.reset();
    host.StopNetwork();
    host.session.pPlugin = nullptr;
  }

  hr = pPlugin->Detach();
  Step("Detach", hr);
  // The plug-in let go of the module it was given, which is the host's own as well.
  AfxSetResourceHandle(host.resources.Handle());
  if (nStatus == 0 && FAILED(hr)) nStatus = Fail("Detach failed: " + HresultText(hr));
  return nStatus;
}

int Run(std::string pluginPath, LONG nUser, RunMode mode) {
  char szResolved[PATH_MAX];
  if (::realpath(pluginPath.c_str(), szResolved)) pluginPath = szResolved;
  CPluginLibrary library;
  std::printf("tewhost: plug-in library %s\n", pluginPath.c_str());
  if (!library.Load(pluginPath)) return Fail(library.Error());

  const HRESULT hrRegister = library.m_pfnRegisterServer();
  Step("DllRegisterServer", hrRegister);

  std::string whyNoFolder;
  const std::string folder = KestrumRegistrationFolder(&whyNoFolder);
  if (FAILED(hrRegister)) {
    // The plug-in can only answer a code; what the host sees of the folder is the reason.
    std::string why;
    if (folder.empty()) {
      why = "there is no registration folder: " + whyNoFolder;
    } else if (std::string problem = FolderWriteProblem(folder); !problem.empty()) {
      why = "the registration folder " + folder + " could not be written: " + problem;
    } else {
      why = "the registration folder " + folder + " can be written, so the plug-in failed itself";
    }
    return Fail("the plug-in could not register: DllRegisterServer answered " +
                HresultText(hrRegister) + "; " + why);
  }
  if (folder.empty()) return Fail("there is no registration folder: " + whyNoFolder);
  std::string readError;
  const std::vector<CRegistrationEntry> entries = ReadRegistrations(folder, &readError);
  const CRegistrationEntry* pEntry = FindRegistrationOf(entries, pluginPath);
  if (!pEntry)
    return Fail("the plug-in left no registration entry in " + folder + " (" +
                std::to_string(entries.size()) + " entries there" +
                (readError.empty() ? std::string() : "; " + readError) + ")");
  std::printf("tewhost: registration %s\n", pEntry->strFile.c_str());
  std::printf("tewhost:   CLSID %s, ProgID %s\n", GuidToString(pEntry->clsid).c_str(),
              pEntry->strProgId.c_str());

  // The directory before the plug-in: a file the host may not use ends the run here, before
  // anything could be written to it.
  std::string directoryError;
  const std::unique_ptr<CHostDirectory> pDirectory = OpenDirectory(nUser, &directoryError);
  if (!pDirectory) return Fail(directoryError);

  int nStatus = 0;
  std::string storeProblem;
  {
    CHostServices host(pEntry->clsid, pDirectory.get(), nUser, mode != RunMode::kInteractive);
    ComPtr<IClassFactory> pFactory;
    HRESULT hr = library.m_pfnGetClassObject(pEntry->clsid, IID_IClassFactory, pFactory.PutVoid());
    Step("DllGetClassObject(IClassFactory)", hr);
    if (FAILED(hr) || !pFactory) return Fail("no class factory for the registered class");

    ComPtr<IUnknown> pObject;
    hr = pFactory->CreateInstance(nullptr, IID_IUnknown, pObject.PutVoid());
    Step("CreateInstance", hr);
    pFactory.Reset();
    if (FAILED(hr) || !pObject) return Fail("the class factory made no plug-in");

    auto pPlugin = ComPtr<IKestrumPlugin>::Query(pObject.Get(), IID_IKestrumPlugin);
    Step("QueryInterface(IKestrumPlugin)", pPlugin ? S_OK : E_NOINTERFACE);
    pObject.Reset();
    if (!pPlugin) return Fail("the object is not a Kestrum plug-in");

    nStatus = DrivePlugin(pPlugin.Get(), host, mode);
    const ULONG nLeft = pPlugin.Detach()->Release();
    std::printf("tewhost: %-34s %u reference(s) left\n", "Release", nLeft);
    storeProblem = host.StoreProblem();  // once the plug-in has done with its store
  }

  const HRESULT hrUnload = library.m_pfnCanUnloadNow();
  Step("DllCanUnloadNow", hrUnload);
  if (hrUnload != S_OK) {
    // Something of the library is still alive: unloading it now would pull code from under it.
    return nStatus ? nStatus : Fail("the plug-in is still in use after its release; not unloaded");
  }
  // Loading filed the plug-in's factory with the process's class registry; unloading must take
  // it out again, or the registry would hand out a factory whose code is gone.
  const CLSID clsid = pEntry->clsid;
  ComPtr<IClassFactory> pServed;
  Step("CoGetClassObject before unload", CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr,
                                                          IID_IClassFactory, pServed.PutVoid()));
  pServed.Reset();
  if (!library.Unload()) return Fail("dlclose failed");
  std::printf("tewhost: %-34s done\n", "dlclose");
  const HRESULT hrGone =
      CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, pServed.PutVoid());
  Step("CoGetClassObject after unload", hrGone);
  if (hrGone != REGDB_E_CLASSNOTREG)
    return Fail("the class registry still serves the unloaded plug-in's class");
  if (nStatus == 0 && !storeProblem.empty()) return Fail(storeProblem);
  if (nStatus == 0) std::printf("tewhost: plug-in loaded, registered, initialised and unloaded\n");
  return nStatus;
}

}  // namespace

int main(int argc, char** argv) {
  // Each step's line is out before the next step runs: a plug-in that takes the process down
  // still leaves the report up to it.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  CCommandLine commandLine;
  if (const std::optional<int> nUsageError = ParseCommandLine(argc, argv, &commandLine))
    return *nUsageError;
  if (commandLine.bHelp) {
    std::printf("%s\n", kUsage);
    return 0;
  }
  const std::string pluginPath =
      commandLine.pluginPath.empty() ? DefaultPluginPath() : commandLine.pluginPath;

  if (!commandLine.script.empty()) {
    if (const std::optional<int> nScriptError = ReadScript(commandLine.script)) return *nScriptError;
    if (!g_script.empty() && g_script[0].kind == CScriptCommand::kSignIn)
      commandLine.nUser = g_script[0].nUin;
    // Scripts run where nobody looks: off screen, whatever display there is.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (!commandLine.profile.empty())
    if (const std::string why = UseProfile(commandLine.profile); !why.empty()) return Fail(why);

  // The one application object, before any window of the host or the plug-in. Without a display
  // the windows are made off screen, so that the host still runs where nothing can show them;
  // nobody could use it there, so it only starts and unloads the plug-in.
  if (!HasEnvironment("QT_QPA_PLATFORM") && !HasEnvironment("DISPLAY") &&
      !HasEnvironment("WAYLAND_DISPLAY"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string_view platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  const bool bDisplay = platform != "offscreen" && platform != "minimal";
  const RunMode mode = !commandLine.script.empty()         ? RunMode::kScript
                       : commandLine.bOnce || !bDisplay ? RunMode::kOnce
                                                        : RunMode::kInteractive;
  EnsureRuntimeFolder();
  // Qt reads options of its own from the command line ("-plugin" among them); it gets only the
  // program's name, so that the host's options never reach it.
  int nQtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication app(nQtArgc, qtArgv);
  QuitOnSignal();
  // Editors make attached files by its class id and "Package"; without it the host runs on, but
  // no file can be attached or read from a received message.
  if (const HRESULT hr = RegisterFileObjectClass(); FAILED(hr))
    HostLog("the attached-file class could not be registered: " + HresultText(hr));
  return Run(pluginPath, commandLine.nUser, mode);
}
