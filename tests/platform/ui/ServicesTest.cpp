// The replaceable services: the defaults, the recording double swapped in, the system's calls
// going through them, and the Qt defaults driven by synthesized clicks.
#include "platform/ui/kernel/Services.h"

#include "platform/com/ClassRegistry.h"

#include "tests/support/RecordingUiServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using pvtest::CRecordingUiServices;

// Follows the current services through two nested scopes: each scope puts back what was set when
// it began, so the end of the inner one brings back the first double and the end of the outer one
// the defaults.
TEST(UiServices, TheQtDefaultsServeUntilOthersAreSetAndComeBackAfterAScope) {
  EXPECT_EQ(GetUiServices(), GetDefaultUiServices());
  CRecordingUiServices first;
  CRecordingUiServices second;
  {
    CUiServicesScope outer(&first);
    EXPECT_EQ(GetUiServices(), &first);
    {
      CUiServicesScope inner(&second);
      EXPECT_EQ(GetUiServices(), &second);
    }
    EXPECT_EQ(GetUiServices(), &first);
    // SetUiServices returns the services it replaces, and null selects the defaults instead of
    // leaving none.
    EXPECT_EQ(SetUiServices(nullptr), &first);
    EXPECT_EQ(GetUiServices(), GetDefaultUiServices());
    // Puts the outer scope's services back, so that its end is checked from the state it set up.
    SetUiServices(&first);
  }
  EXPECT_EQ(GetUiServices(), GetDefaultUiServices());
}

// Installs the recording double for the length of one test, so calls to the global functions end
// up in m_services. The window is named "dlg", the label under which it appears in the recorded
// calls.
class RecordedCalls : public ::testing::Test {
 protected:
  RecordedCalls() : m_scope(&m_services) { m_services.NameWindow(&m_window, "dlg"); }
  QWidget m_window;
  CRecordingUiServices m_services;
  // Declared last, so it is built after m_services and destroyed before it: the double is
  // uninstalled while it still exists.
  CUiServicesScope m_scope;
};

TEST_F(RecordedCalls, MessageBoxesAreRecordedAndAnsweredAsSet) {
  // The queued answer serves one box only. The later boxes get the double's own answer, which is
  // OK for a plain notice and Yes for a yes/no question.
  m_services.QueueMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBox(&m_window, "附件大小超过最大限制10M！", "TEW提示", MB_YESNO | MB_ICONERROR),
            IDNO);
  EXPECT_EQ(MessageBox(nullptr, "notice", "TEW提示", MB_ICONINFORMATION), static_cast<int>(IDOK));
  EXPECT_EQ(MessageBox(&m_window, nullptr, nullptr, MB_YESNO), IDYES);
  // The last field is the type in hex: 0x14 is MB_YESNO (0x4) with MB_ICONERROR (0x10). A null
  // window is written as "null", while null text and title come out empty.
  const std::vector<std::string> expected = {
      "MessageBox(dlg, 附件大小超过最大限制10M！, TEW提示, 0x14)",
      "MessageBox(null, notice, TEW提示, 0x40)",
      "MessageBox(dlg, , , 0x4)",
  };
  EXPECT_EQ(m_services.Calls(), expected);
}

TEST_F(RecordedCalls, ShellExecuteOpensOnlyWithTheOpenVerbAndNothingElse) {
  struct Case {
    const char* verb;
    const char* file;
    const char* params;
    bool bShellSucceeds;
    INT_PTR expected;  // 0: any success value (above 32)
    bool bReachesShell;
  };
  // A missing verb means open, the verb's case does not matter, and empty parameters count as
  // none. Another verb, a missing or empty file, or real parameters are turned down before the
  // services are asked; a shell that fails is reported as SE_ERR_NOASSOC.
  const Case cases[] = {
      {"open", "http://example.org/", nullptr, true, 0, true},
      {nullptr, "/tmp", nullptr, true, 0, true},
      {"OPEN", "/tmp", "", true, 0, true},
      {"open", "http://example.org/", nullptr, false, SE_ERR_NOASSOC, true},
      {"print", "/tmp/a.txt", nullptr, true, SE_ERR_NOASSOC, false},
      {"open", "", nullptr, true, ERROR_FILE_NOT_FOUND, false},
      {"open", nullptr, nullptr, true, ERROR_FILE_NOT_FOUND, false},
      {"open", "/tmp/a.txt", "-x", true, ERROR_INVALID_PARAMETER, false},
  };
  for (const Case& c : cases) {
    // Clearing the calls for each case lets the count below be exactly 0 or 1.
    m_services.ClearCalls();
    m_services.SetShellOpenResult(c.bShellSucceeds);
    const INT_PTR result = ShellExecute(&m_window, c.verb, c.file, c.params, nullptr, 9);
    if (c.expected == 0) {
      // ShellExecute reports success as any value above 32, so no exact number is expected.
      EXPECT_GT(result, 32) << (c.file ? c.file : "null");
    } else {
      EXPECT_EQ(result, c.expected) << (c.file ? c.file : "null");
    }
    EXPECT_EQ(m_services.Calls().size(), c.bReachesShell ? 1u : 0u);
    if (c.bReachesShell) {
      EXPECT_EQ(m_services.Calls()[0], std::string("ShellOpen(dlg, ") + c.file + ")");
    }
  }
}

TEST_F(RecordedCalls, FlashingTellsWhetherTheWindowWasActive) {
  // FlashWindow returns whether the window was active before the call, not whether the flashing
  // worked. No window is active in the double yet, so the answer is false.
  EXPECT_FALSE(FlashWindow(&m_window, FALSE));
  m_services.SetActiveWindow(&m_window);
  EXPECT_EQ(GetActiveWindow(), &m_window);
  EXPECT_TRUE(FlashWindow(&m_window, FALSE));
  EXPECT_FALSE(FlashWindow(nullptr, FALSE));
  // Each flash first asks for the active window and then flashes. The third GetActiveWindow()
  // entry belongs to the second flash, the second one to the test's own query, and the flash of a
  // null window leaves no entry at all.
  const std::vector<std::string> expected = {
      "GetActiveWindow()", "FlashWindow(dlg)", "GetActiveWindow()",
      "GetActiveWindow()", "FlashWindow(dlg)",
  };
  EXPECT_EQ(m_services.Calls(), expected);
}

TEST_F(RecordedCalls, TheWaitCursorNestsAndEndsWithItsScope) {
  {
    CWaitCursor outer;
    EXPECT_EQ(m_services.WaitCursorDepth(), 1);
    try {
      CWaitCursor inner;
      EXPECT_EQ(m_services.WaitCursorDepth(), 2);
      // Leaves the inner scope by an exception, so the depth can only return to 1 through the
      // destructor of the wait cursor.
      throw 1;
    } catch (int) {
    }
    EXPECT_EQ(m_services.WaitCursorDepth(), 1);
  }
  EXPECT_EQ(m_services.WaitCursorDepth(), 0);
  // An end without a begin must not take the depth below 0, or the next wait cursor would be
  // counted wrongly.
  EndWaitCursor();
  EXPECT_EQ(m_services.WaitCursorDepth(), 0);
}

TEST_F(RecordedCalls, DialogsAnswerWhatWasQueuedAndOtherwiseCancel) {
  IUiServices* services = GetUiServices();
  // The list starts with an entry to show that a cancelled dialog empties it instead of leaving an
  // old path behind.
  std::vector<std::string> paths = {"stale"};
  EXPECT_FALSE(services->GetOpenFileNames(&m_window, "图片|*.bmp;*.png|", 0x1004, &paths));
  EXPECT_TRUE(paths.empty());
  m_services.QueueOpenFileAnswer({"/tmp/a.png"});
  EXPECT_TRUE(services->GetOpenFileNames(&m_window, "图片|*.bmp;*.png|", 0x1004, &paths));
  EXPECT_EQ(paths, std::vector<std::string>{"/tmp/a.png"});

  FontDialogRecord font;
  font.szFaceName = "宋体";
  font.yHeight = 200;
  font.dwFlags = CF_BOTH | CF_NOVECTORFONTS | CF_LIMITSIZE;
  font.nSizeMin = 9;
  font.nSizeMax = 24;
  EXPECT_FALSE(services->ChooseFont(&m_window, &font));
  // Unlike the list of paths, the font record keeps its contents when the dialog is cancelled.
  EXPECT_EQ(font.szFaceName, "宋体");
  FontDialogRecord chosen = font;
  chosen.yHeight = 480;
  m_services.QueueFontAnswer(chosen);
  EXPECT_TRUE(services->ChooseFont(&m_window, &font));
  EXPECT_EQ(font.yHeight, 480);
  ASSERT_EQ(m_services.FontRequests().size(), 2u);
  // The request was recorded with the height that went in (200), although the same record now
  // holds the answer (480).
  EXPECT_EQ(m_services.FontRequests()[1].yHeight, 200);

  InsertObjectRecord object;
  EXPECT_FALSE(services->InsertObject(&m_window, &object));
  InsertObjectRecord fromFile;
  fromFile.choice = InsertObjectRecord::Choice::CreateFromFile;
  fromFile.szFile = "/tmp/b.doc";
  fromFile.bLink = true;
  m_services.QueueInsertObjectAnswer(fromFile);
  EXPECT_TRUE(services->InsertObject(&m_window, &object));
  EXPECT_EQ(object.szFile, "/tmp/b.doc");
  EXPECT_TRUE(object.bLink);

  std::string text;
  // Nothing has been put on the double's clipboard yet, so reading it fails.
  EXPECT_FALSE(services->GetClipboardText(&text));
  EXPECT_TRUE(services->SetClipboardText("复制"));
  EXPECT_TRUE(services->GetClipboardText(&text));
  EXPECT_EQ(text, "复制");

  // Cancelled and answered dialogs are recorded alike. In the font entries 0x2803 combines CF_BOTH
  // (0x3), CF_NOVECTORFONTS (0x800) and CF_LIMITSIZE (0x2000), and 9-24 is the size range.
  const std::vector<std::string> expected = {
      "GetOpenFileNames(dlg, 图片|*.bmp;*.png|, 0x1004)",
      "GetOpenFileNames(dlg, 图片|*.bmp;*.png|, 0x1004)",
      "ChooseFont(dlg, 宋体, 200, 0x0, 0x2803, 9-24)",
      "ChooseFont(dlg, 宋体, 200, 0x0, 0x2803, 9-24)",
      "InsertObject(dlg)",
      "InsertObject(dlg)",
      "GetClipboardText()",
      "SetClipboardText(复制)",
      "GetClipboardText()",
  };
  EXPECT_EQ(m_services.Calls(), expected);
}

TEST(FileDialogNameFilters, TurnsTheSystemsPairsIntoQtFilters) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  // The input alternates names and patterns, split at '|'. A name without a pattern after it is
  // dropped, as is a pair whose name is empty or whose pattern holds only separators. In the
  // fourth case only "Both" remains, with the blanks around its patterns removed.
  const Case cases[] = {
      {"图片文件|*.bmp;*.jpg|所有文件|*.*||",
       {QStringLiteral("图片文件 (*.bmp *.jpg)"), QStringLiteral("所有文件 (*.*)")}},
      {"Text|*.txt", {QStringLiteral("Text (*.txt)")}},
      {"Text|*.txt|Dangling", {QStringLiteral("Text (*.txt)")}},
      {"|*.txt|Empty|;;|Both| *.a ; *.b |", {QStringLiteral("Both (*.a *.b)")}},
      {"", {}},
      {"||||", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FileDialogNameFilters(c.filter), c.expected) << c.filter;
}

// What the default services hand the desktop: a target with a URL scheme is that address, also
// when the current folder holds a path spelled like it; only other targets are files, taken from
// the current folder. A drive-like "C:" is no scheme.
TEST(ShellOpenUrl, AddressesWithASchemeAreNeverTakenForFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Makes a folder "http:" with "example.com" inside. Repeated slashes in a path count as one, so
  // the address in the first case also names an existing path.
  ASSERT_TRUE(QDir(dir.path()).mkpath("http:/example.com"));  // "http://example.com" as a path
  const QString szPrevious = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // Read back from the system rather than taken from dir, because the current folder may be
  // reported with symbolic links resolved.
  const QString szHere = QDir::currentPath();
  struct Case {
    const char* target;
    QUrl expected;
  };
  // A scheme starts with a letter, may go on with letters, digits, '+', '-' and '.', and is longer
  // than one letter. So "svn+ssh:" and "x-app.v2:" are schemes, while "1st:", "-x:" and "C:" begin
  // file names. Blanks around a target are removed, and a target of blanks alone gives an empty
  // URL.
  const Case cases[] = {
      {"http://example.com", QUrl("http://example.com")},
      {"  HTTPS://example.com/a?b=c ", QUrl("HTTPS://example.com/a?b=c")},
      {"mailto:ann@example.com", QUrl("mailto:ann@example.com")},
      {"svn+ssh://host/repo", QUrl("svn+ssh://host/repo")},
      {"x-app.v2:thing", QUrl("x-app.v2:thing")},
      {"C:/dir/f.txt", QUrl::fromLocalFile(szHere + "/C:/dir/f.txt")},
      {"notes.txt", QUrl::fromLocalFile(szHere + "/notes.txt")},
      {"sub dir/a b.txt", QUrl::fromLocalFile(szHere + "/sub dir/a b.txt")},
      {"/etc/hosts", QUrl::fromLocalFile("/etc/hosts")},
      {"1st:thing", QUrl::fromLocalFile(szHere + "/1st:thing")},
      {"-x:thing", QUrl::fromLocalFile(szHere + "/-x:thing")},
      {"   ", QUrl()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShellOpenUrl(c.target).toString(), c.expected.toString()) << c.target;
  // Leaves the temporary folder before dir removes it, and gives later tests the folder they
  // started in.
  QDir::setCurrent(szPrevious);
}

// Runs the action on the modal dialog that the next call opens. The action goes with the object
// returned, so that one whose dialog never opened cannot run in a later case.
[[nodiscard]] std::unique_ptr<QObject> OnNextModal(std::function<void(QWidget*)> action) {
  auto pScope = std::make_unique<QObject>();
  // The timer can fire only once an event loop runs, which is the one the modal dialog starts, so
  // this has to be called before the dialog opens. With pScope as the context, destroying that
  // object cancels a timer that has not fired.
  QTimer::singleShot(0, pScope.get(), [action]() {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    action(modal);
  });
  // The caller has to hold the result until the dialog has closed; dropping it at once would
  // cancel the action and leave the dialog waiting for input.
  return pScope;
}

TEST(DefaultUiServices, AMessageBoxShowsTheIconAndAnswersTheButtonPressed) {
  IUiServices* services = GetDefaultUiServices();
  struct Case {
    UINT nType;
    QMessageBox::StandardButton press;
    QMessageBox::Icon icon;
    int expected;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, QMessageBox::Question, IDNO},
      {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, QMessageBox::Warning,
       static_cast<int>(IDCANCEL)},
      {MB_OK | MB_ICONERROR, QMessageBox::Ok, QMessageBox::Critical, static_cast<int>(IDOK)},
  };
  for (const Case& c : cases) {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The action writes to locals by reference. pending is declared after them and so destroyed
    // first, which means the action cannot run once they are gone.
    const auto pending = OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      icon = box->icon();
      // The click ends the dialog's event loop, and only then does the MessageBox call below
      // return.
      box->button(c.press)->click();
    });
    EXPECT_EQ(services->MessageBox(nullptr, "text", "TEW提示", c.nType), c.expected);
    EXPECT_EQ(title, QStringLiteral("TEW提示"));
    EXPECT_EQ(icon, c.icon);
  }
}

// A window that is gone (its handle kept by the caller) owns nothing: each dialog opens without
// an owner and flashing it does nothing, while a live owner still parents the dialog.
TEST(DefaultUiServices, DialogsForAWindowThatIsGoneHaveNoOwner) {
  IUiServices* services = GetDefaultUiServices();
  struct Case {
    const char* name;
    std::function<void(HWND)> open;
  };
  const Case cases[] = {
      {"MessageBox",
       [services](HWND h) { services->MessageBox(h, "text", "TEW提示", MB_OK | MB_ICONERROR); }},
      {"GetOpenFileNames",
       [services](HWND h) {
         std::vector<std::string> paths;
         services->GetOpenFileNames(h, "Text|*.txt|", OFN_FILEMUSTEXIST, &paths);
       }},
      {"ChooseFont",
       [services](HWND h) {
         FontDialogRecord record;
         services->ChooseFont(h, &record);
       }},
      {"InsertObject",
       [services](HWND h) {
         InsertObjectRecord record;
         services->InsertObject(h, &record);
       }},
  };
  QWidget live;
  live.show();
  for (const Case& c : cases) {
    auto* gone = new QWidget;
    gone->show();
    // Keeps the address of the deleted widget as a caller would keep an old handle; the test
    // passes it on and compares it, but never dereferences it.
    const HWND hGone = gone;
    delete gone;
    // Runs the gone and the live owner through the same dialog, so a dialog that simply ignored
    // its owner would fail in the second round.
    for (const HWND hOwner : {hGone, static_cast<HWND>(&live)}) {
      bool bShown = false;
      QWidget* pParent = nullptr;
      const auto pending = OnNextModal([&](QWidget* modal) {
        bShown = true;
        pParent = modal->parentWidget();
        // Nobody answers the dialog, so it is closed here to let the call return; what it returns
        // does not matter in this test.
        modal->close();
      });
      c.open(hOwner);
      EXPECT_TRUE(bShown) << c.name;
      EXPECT_EQ(pParent, hOwner == hGone ? nullptr : &live) << c.name;
    }
    // Nothing is left to check on a deleted window: the call passes by returning without touching
    // it.
    services->FlashWindow(hGone);
  }
}

TEST(DefaultUiServices, TheFontDialogKeepsTheSizeInTheAllowedRange) {
  IUiServices* services = GetDefaultUiServices();
  // One size above the range, one below and one inside. Heights are in twentieths of a point: 40
  // is held to 24 and gives 480, 4 is raised to 9 and gives 180, and 12 stays and gives 240.
  for (const int points : {40, 4, 12}) {
    FontDialogRecord record;
    record.yHeight = 240;
    record.dwFlags = CF_SCREENFONTS | CF_EFFECTS | CF_LIMITSIZE;
    record.nSizeMin = 9;
    record.nSizeMax = 24;
    record.crTextColor = RGB(1, 2, 3);
    const auto pending = OnNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFontDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPointSize(points);
      font.setBold(true);
      font.setUnderline(true);
      // Sets the font directly in the dialog, past its size list, so the range has to be applied
      // to the result as well.
      dialog->setCurrentFont(font);
      dialog->accept();
    });
    ASSERT_TRUE(services->ChooseFont(nullptr, &record));
    EXPECT_EQ(record.yHeight, std::clamp(points, 9, 24) * 20) << points;
    EXPECT_EQ(record.szFaceName, "DejaVu Sans");
    EXPECT_EQ(record.dwEffects, FONT_EFFECT_BOLD | FONT_EFFECT_UNDERLINE);
    // The action leaves the colour alone, so the one passed in must come back unchanged.
    EXPECT_EQ(record.crTextColor, RGB(1, 2, 3));
  }
  FontDialogRecord record;
  const auto pending = OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(services->ChooseFont(nullptr, &record));
}

// A class factory stand-in for the registry: only its reference count is ever used.
class CRegisteredStandIn : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRefs; }
  // Only counts and never deletes, because the object lives on the test's stack.
  ULONG Release() override { return --m_nRefs; }

 private:
  ULONG m_nRefs = 1;
};

TEST(DefaultUiServices, TheInsertObjectDialogOffersOkOnlyWithWhatTheChoiceNeeds) {
  // The dialog lists the classes users may insert by the name they see.
  constexpr CLSID kInsertable = GuidLiteral("{00020906-0000-0000-C000-000000000046}");
  CRegisteredStandIn factory;
  DWORD dwCookie = 0;
  ASSERT_EQ(S_OK, CoRegisterClassObject(kInsertable, &factory, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &dwCookie));
  // Adds the name that the dialog lists; the test finds the class by this text and not by its id.
  ASSERT_EQ(S_OK, CoRegisterClassName(kInsertable, u"Test.Document", u"测试文档", TRUE));
  IUiServices* services = GetDefaultUiServices();
  InsertObjectRecord record;  // create new first, no class yet
  bool bOkAtFirst = true;
  bool bOkWithClass = false;
  QStringList listed;
  auto pending = OnNextModal([&](QWidget* modal) {
    auto* buttons = modal->findChild<QDialogButtonBox*>();
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Read before anything is selected, since selecting a class below is what must enable the
    // button.
    bOkAtFirst = ok->isEnabled();
    auto* classes = modal->findChild<QListWidget*>();
    ASSERT_NE(classes, nullptr);
    for (int i = 0; i < classes->count(); ++i) listed.push_back(classes->item(i)->text());
    // Looks the row up by its text, because other classes may be registered and the order of the
    // list is not fixed here.
    classes->setCurrentRow(static_cast<int>(listed.indexOf(QStringLiteral("测试文档"))));
    bOkWithClass = ok->isEnabled();
    // The check boxes are told apart by their order among the dialog's children: 0 is the link, 1
    // is the icon. Creating them in another order would make this test set the wrong one.
    modal->findChildren<QCheckBox*>()[1]->setChecked(true);  // display as icon
    ok->click();
  });
  ASSERT_TRUE(services->InsertObject(nullptr, &record));
  // Takes the factory out of the registry before the checks and before it goes out of scope, so no
  // registration outlives the object.
  CoRevokeClassObject(dwCookie);
  EXPECT_TRUE(listed.contains(QStringLiteral("测试文档")));
  EXPECT_FALSE(bOkAtFirst);
  EXPECT_TRUE(bOkWithClass);
  EXPECT_EQ(record.choice, InsertObjectRecord::Choice::CreateNew);
  EXPECT_EQ(record.clsid, kInsertable);
  EXPECT_TRUE(record.bDisplayAsIcon);

  record = InsertObjectRecord{};
  // The choice set in the record selects the way the dialog starts, so the action does not have to
  // switch to the file option.
  record.choice = InsertObjectRecord::Choice::CreateFromFile;
  pending = OnNextModal([&](QWidget* modal) {
    const auto edits = modal->findChildren<QLineEdit*>();
    // Expecting exactly one edit makes sure that the path goes into the file field and not into
    // some other one.
    ASSERT_EQ(edits.size(), 1);
    edits[0]->setText(QStringLiteral("/tmp/报告.doc"));
    modal->findChildren<QCheckBox*>()[0]->setChecked(true);  // link
    modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  ASSERT_TRUE(services->InsertObject(nullptr, &record));
  EXPECT_EQ(record.choice, InsertObjectRecord::Choice::CreateFromFile);
  EXPECT_EQ(record.szFile, "/tmp/报告.doc");
  EXPECT_TRUE(record.bLink);
  // The icon box was ticked in the first dialog only, so its state must not carry over into this
  // one.
  EXPECT_FALSE(record.bDisplayAsIcon);
}

TEST(DefaultUiServices, TheWaitCursorIsTheOverrideCursorUntilTheLastEnd) {
  IUiServices* services = GetDefaultUiServices();
  services->EndWaitCursor();  // without a begin: nothing to take away
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  services->BeginWaitCursor();
  services->BeginWaitCursor();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  services->EndWaitCursor();
  // Two begins need two ends: after the first end the wait cursor has to stay, and only the second
  // removes it.
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  services->EndWaitCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(DefaultUiServices, ClipboardTextRoundTripsInUtf8) {
  IUiServices* services = GetDefaultUiServices();
  ASSERT_TRUE(services->SetClipboardText("讨论 text"));
  std::string text;
  ASSERT_TRUE(services->GetClipboardText(&text));
  EXPECT_EQ(text, "讨论 text");
  // Text is on the clipboard at this point, so the null output alone makes the call fail.
  EXPECT_FALSE(services->GetClipboardText(nullptr));
}

}  // namespace
