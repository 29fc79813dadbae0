// The file dialog: the Ok button's state from the typed name, the reported
// paths with and without the hidden part, the current directory that a
// default path, a history entry or a change moves (and the lock that keeps
// it inside its root), the two forms' rows and roots, the list's keys, the
// window's style and the rectangle kept between openings, and the count of
// open dialogs at Destroy.
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIControlEditCombo.h"
#include "engine/editor/UIDialogFile.h"
#include "engine/ui/UIContainerGrid.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Holds the picked paths as one comma-separated text, the latest first. The value outlives a
// dialog, so each test that uses the history sets it with ForceSet before opening one.
extern CVar VEditorMaterialsTextureLast;
// Holds the window's rectangle as the text of a four-part vector. Each Destroy of a file dialog
// may leave a new value here, so the tests on position set it first and do not count on what an
// earlier test left.
extern CVar VEditorWindowFileChooser;

namespace
{
using UIDialogFile = UICompositeFixture;

// Writes every report as "file <id> '<path>'", "directory '<path>'" or
// "cancel <id>".
class CFileReports : public CUIDialogObserver
{
public:
    // The id is the dialog's m_dialogId at the time of the report, -1 as long as nobody has set
    // it.
    void OnDialogFileSelected(int id, String path) override
    {
        m_reports.push_back("file " + std::to_string(id) + " '" + path.c_str() + "'");
    }
    void OnDialogDirectorySelected(String path) override
    {
        m_reports.push_back(std::string("directory '") + path.c_str() + "'");
    }
    void OnDialogCancel(int id) override { m_reports.push_back("cancel " + std::to_string(id)); }
    // Kept in the order of arrival. The tests compare the whole vector, so a report too many fails
    // them just as a missing one does.
    std::vector<std::string> m_reports;
};

// Lower case, backslashes and a closing backslash: the form in which the dialog keeps its current
// directory, so the two can be compared as plain text.
const char* const Data = "\\game\\data\\";

TDynArray<String> Strings(std::vector<const char*> texts)
{
    TDynArray<String> list;
    for (const char* text : texts)
        list.PushBack(String(text));
    return list;
}

// A file dialog over one directory with the name edit.
Ptr<CUIDialogFile> NameDialog(const char* defaultPath, bool lock, bool hide, CUIDialogObserver* observer,
                              const char* directory = Data)
{
    // The first argument is the parent window, empty here; only the focus test at the end of the
    // file passes a real one.
    return CUIDialogs::ChooseFile(Ptr<CUIWindow>(), String(defaultPath), StringStar, true, String(directory), lock,
                                  hide, observer);
}

// Opens the form that takes a list of roots. There is no lock to choose: the dialog locks itself
// to one of the roots, or to the working directory when the list is empty.
Ptr<CUIDialogFile> RootsDialog(const char* defaultPath, std::vector<const char*> roots, CUIDialogObserver* observer)
{
    return CUIDialogs::ChooseFile(Ptr<CUIWindow>(), String(defaultPath), StringStar, true, Strings(roots), true,
                                  observer);
}

// Returns a std::string so that EXPECT_EQ against a literal compares the characters and not two
// pointers.
std::string Current(const CUIDialogFile& dialog) { return dialog.m_currentDirectory.c_str(); }

// SetValue reports the change to the dialog, so the Ok button follows at once. RawSetString writes
// the same text silently, and the button then follows only at the next Draw.
void Type(CUIDialogFile& dialog, const wchar_t* name) { dialog.m_nameEdit->SetValue(UniString(name)); }

// Calls the dialog's handler directly and so passes by the button's own read-only state. A test
// can thus press a disabled Ok and see whether the dialog itself refuses the name.
void Press(CUIDialogFile& dialog, const Ptr<CUIControlButton>& button)
{
    dialog.OnControlValueChanged(Ptr<CUIControl>(button));
}

// Reads the row from the grid's per-child record. -1 means that the container is no grid or that
// the item is not in it, so an expected row of 0 or more also proves that the item was added.
int RowOf(CUIDialogFile& dialog, const Ptr<CUIItem>& item)
{
    auto* grid = dynamic_cast<CUIContainerGrid*>(dialog.m_container.Get());
    const auto* cell = grid ? grid->m_childExtraInfo.Find(item) : nullptr;
    return cell ? cell->second.m_row : -1;
}

// Runs both size passes three times for a 1280 by 720 screen, then renders once. Position, width
// and the button state after a silent edit are to be read only after this.
void Draw(CUIDialogFile& dialog)
{
    for (int round = 0; round < 3; ++round)
    {
        dialog.PrecalculateSize();
        dialog.PreCalculate(Vec2(1280.0f, 720.0f));
    }
    dialog.Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
}

TEST_F(UIDialogFile, OkFollowsTheTypedName)
{
    Ptr<CUIDialogFile> dialog = NameDialog("", false, false, nullptr);
    EXPECT_TRUE(dialog->m_okButton->m_readOnly) << "nothing typed yet";
    Type(*dialog, L"a.txt");
    EXPECT_FALSE(dialog->m_okButton->m_readOnly);
    Type(*dialog, L"");
    EXPECT_TRUE(dialog->m_okButton->m_readOnly);
    // Typing writes the text without a report: the next frame follows it.
    dialog->m_nameEdit->RawSetString(UniString(L"b.txt"));
    Draw(*dialog);
    EXPECT_FALSE(dialog->m_okButton->m_readOnly);
    dialog->Destroy();
}

TEST_F(UIDialogFile, OkReportsTheTypedNameInTheCurrentDirectory)
{
    struct SCase
    {
        bool lock, hide;
        const wchar_t* name;
        const char* report;
    };
    // The directory is cut from the report only with lock and hide both set: '\game\data\a.txt'
    // less the root '\game\data\' leaves 'a.txt'. With either one off the full path is reported.
    const SCase cases[] = {
        {false, false, L"a.txt", "file 7 '\\game\\data\\a.txt'"},
        {true, false, L"a.txt", "file 7 '\\game\\data\\a.txt'"},
        {true, true, L"a.txt", "file 7 'a.txt'"},
        {true, true, L"Maps\\B.Txt", "file 7 'Maps\\B.Txt'"},    // the typed part keeps its case
        {false, true, L"a.txt", "file 7 '\\game\\data\\a.txt'"}, // nothing hidden without the lock
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.report);
        CFileReports reports;
        // A fresh dialog for each case, because a successful Ok ends the one it is pressed in.
        Ptr<CUIDialogFile> dialog = NameDialog("", c.lock, c.hide, &reports);
        dialog->m_dialogId = 7;
        Type(*dialog, c.name);
        Press(*dialog, dialog->m_okButton);
        EXPECT_EQ(reports.m_reports, std::vector<std::string>{c.report});
        // Ok only marks the dialog; PerformDestroy on the next line carries it out. The dialog's
        // fields can therefore still be read between the two.
        EXPECT_TRUE(dialog->IsDestroyLater());
        CUIItem::PerformDestroy();
    }
}

TEST_F(UIDialogFile, ADefaultPathMovesTheCurrentDirectory)
{
    struct SCase
    {
        const char* path;
        bool listed;
        const char* current;
    };
    // The second and third cases give the same path and differ only in whether the list holds it.
    // Unlisted, it becomes the current directory; listed, the dialog stays in '\game\data\' and
    // selects the entry.
    const SCase cases[] = {
        {"\\game\\data\\maps\\x.txt", false, "\\game\\data\\maps\\"},
        {"\\game\\data\\maps\\", false, "\\game\\data\\maps\\"}, // an unlisted directory is opened
        {"\\game\\data\\maps\\", true, "\\game\\data\\"},        // a listed one is selected in its parent
        {"/Game/Data/Maps/X.txt", false, "\\game\\data\\maps\\"},
        {"maps\\x.txt", false, "\\game\\data\\maps\\"}, // relative to the current directory
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        Ptr<CUIDialogFile> dialog = NameDialog("", false, false, nullptr);
        // The list must be filled before SetDefaultValue, which decides by its contents whether to
        // select the path or to open it.
        if (c.listed)
            dialog->m_filesList->SetValuesList(Strings({c.path}));
        // Only the case is lowered here. The forward slashes of the fourth path go in as they are,
        // so that case also shows SetDefaultValue turning them into backslashes.
        dialog->SetDefaultValue(String(CStringBuffer(c.path).ToLower()));
        EXPECT_EQ(Current(*dialog), c.current);
        if (c.listed)
        {
            EXPECT_EQ(dialog->m_filesList->GetAsSimpleString(), String(c.path));
        }
        dialog->Destroy();
    }
    Ptr<CUIDialogFile> opened = NameDialog("/Game/Data/Maps/X.txt", false, false, nullptr);
    EXPECT_EQ(Current(*opened), "\\game\\data\\maps\\") << "the opener's default path";
    opened->Destroy();
}

TEST_F(UIDialogFile, TheLockKeepsTheCurrentDirectoryInsideItsRoot)
{
    Ptr<CUIDialogFile> dialog = NameDialog("", true, true, nullptr);
    // The root is the directory the dialog was opened on, and it stays the same when the current
    // directory moves below it.
    EXPECT_EQ(std::string(dialog->m_lockedRoot.c_str()), Data);
    dialog->ChangeCurrentDirectory(String("\\other\\"));
    EXPECT_EQ(Current(*dialog), Data);
    // Given without a closing backslash; the dialog adds it, so that a name can be put straight
    // after the current directory.
    dialog->ChangeCurrentDirectory(String("\\game\\data\\maps"));
    EXPECT_EQ(Current(*dialog), "\\game\\data\\maps\\");
    // A default path outside the root, or leaving it through "..", moves
    // nothing.
    for (const char* path : {"\\other\\x.txt", "\\other\\", "\\game\\data\\..\\secret\\x.txt", "..\\x.txt"})
    {
        SCOPED_TRACE(path);
        // Back to the root before each path, so that every check starts from the same directory,
        // whatever the path before it did.
        dialog->ChangeCurrentDirectory(String(Data));
        // The third path begins with the root's own text, so comparing the beginning alone would
        // let it in. '\game\data\..\secret\' really means '\game\secret\', which is outside.
        dialog->SetDefaultValue(String(path));
        EXPECT_EQ(Current(*dialog), Data);
    }
    dialog->Destroy();
    // The same rule on the other way in: a default path handed to the opener is held to the lock
    // as one set later is. The dialog still opens, at its root.
    Ptr<CUIDialogFile> outside = NameDialog("\\other\\x.txt", true, true, nullptr);
    EXPECT_EQ(Current(*outside), Data) << "the opener's default path outside the root";
    outside->Destroy();
}

TEST_F(UIDialogFile, ATypedNameWithAParentComponentIsNeverReported)
{
    // The names cover a parent step at the start, one deeper in the path, one written with a
    // forward slash and one that is the whole name. 'maps\..\..\x.txt' goes one level down and two
    // up, so it ends above the root.
    for (const wchar_t* name : {L"..\\x.txt", L"maps\\..\\..\\x.txt", L"../x.txt", L".."})
    {
        SCOPED_TRACE(UniString(name).ToString().c_str());
        CFileReports reports;
        Ptr<CUIDialogFile> dialog = NameDialog("", true, true, &reports);
        Type(*dialog, name);
        EXPECT_TRUE(dialog->m_okButton->m_readOnly);
        // The button is already read-only, but Press goes round it. No report and no pending
        // destroy show that the dialog checks the name again when Ok arrives.
        Press(*dialog, dialog->m_okButton);
        EXPECT_TRUE(reports.m_reports.empty());
        EXPECT_FALSE(dialog->IsDestroyLater());
        // Nothing has marked this dialog for PerformDestroy, so the test has to destroy it itself.
        dialog->Destroy();
    }
    CFileReports reports;
    Ptr<CUIDialogFile> dialog = NameDialog("", true, true, &reports);
    // Two dots count only when they are a whole component between separators. 'a..b.txt' is a
    // single component with another name, so it stays allowed.
    Type(*dialog, L"a..b.txt");
    EXPECT_FALSE(dialog->m_okButton->m_readOnly) << "dots inside a name are no component";
    dialog->Destroy();
}

TEST_F(UIDialogFile, TheRootListFormLocksToTheRootItsDefaultPathHolds)
{
    struct SCase
    {
        const char* defaultPath;
        std::vector<const char*> roots;
        const char* locked;
        const char* current;
        int listRow;
    };
    // The lock goes to the root that holds the default path, or to the first root when none does:
    // '\elsewhere\a.cfg' is in neither, so the first one is taken. The last column is the list's
    // row, 1 when the roots' combo box takes row 0 and 0 when a single root needs no combo box.
    const SCase cases[] = {
        {"", {"\\game\\data"}, "\\game\\data\\", "\\game\\data\\", 0},
        {"", {"\\game\\data", "\\game\\prefs"}, "\\game\\data\\", "\\game\\data\\", 1},
        {"\\Game\\Prefs\\a.cfg", {"\\game\\data", "\\game\\prefs"}, "\\game\\prefs\\", "\\game\\prefs\\", 1},
        {"\\game\\prefs\\sub\\a.cfg", {"\\game\\data", "\\game\\prefs"}, "\\game\\prefs\\", "\\game\\prefs\\sub\\", 1},
        {"\\elsewhere\\a.cfg", {"/Game/Data", "\\game\\prefs"}, "\\game\\data\\", "\\game\\data\\", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.defaultPath);
        Ptr<CUIDialogFile> dialog = RootsDialog(c.defaultPath, c.roots, nullptr);
        EXPECT_EQ(std::string(dialog->m_lockedRoot.c_str()), c.locked);
        EXPECT_EQ(Current(*dialog), c.current);
        EXPECT_EQ(RowOf(*dialog, Ptr<CUIItem>(dialog->m_filesList)), c.listRow);
        // One root leaves nothing to choose, so the combo box exists only from two roots on.
        EXPECT_EQ(bool(dialog->m_rootsCombo), c.roots.size() >= 2);
        if (dialog->m_rootsCombo)
        {
            EXPECT_EQ(RowOf(*dialog, Ptr<CUIItem>(dialog->m_rootsCombo)), 0);
        }
        // The entries of m_roots are lowered and given backslashes, but get no closing one:
        // '/Game/Data' is kept as '\game\data', while m_lockedRoot reads '\game\data\'. Code that
        // compares the two has to allow for this.
        EXPECT_STREQ(dialog->m_roots[0].c_str(),
                     CStringBuffer(c.roots[0]).ToLower().ReplaceF(CStringBuffer("/"), CStringBuffer("\\"), 0).Data())
            << "the roots normalised";
        dialog->Destroy();
    }
    // No root at all: the working directory, locked.
    Ptr<CUIDialogFile> none = RootsDialog("", {}, nullptr);
    // Worked out at run time, since it depends on where the tests are started. It is lowered and
    // passed through CheckDirectoryPath to get the form the dialog keeps.
    const String working =
        CFileSystem::CheckDirectoryPath(String(CFileSystem::GetCurrentDirectory().GetBuffer().ToLower()));
    EXPECT_EQ(none->m_currentDirectory, working);
    EXPECT_EQ(none->m_lockedRoot, working);
    none->Destroy();
}

TEST_F(UIDialogFile, AHistoryEntryMovesTheDialogAndIsClearedAfterThePick)
{
    // The first entry is relative, as a dialog with a hidden part reports it; the second is a full
    // path outside the root used below.
    VEditorMaterialsTextureLast.ForceSet(String("maps\\x.txt,\\other\\y.txt"));
    // This overload takes the name of the history variable before the default path. The dialog
    // finds the variable by that name and writes the new order back to it.
    Ptr<CUIDialogFile> dialog = CUIDialogs::ChooseFile(Ptr<CUIWindow>(), VEditorMaterialsTextureLast.GetName(),
                                                       String(), StringStar, true, String(Data), true, true, nullptr);
    ASSERT_TRUE(dialog->m_historyCombo);
    auto* grid = dynamic_cast<CUIContainerGrid*>(dialog->m_container.Get());
    EXPECT_EQ(grid->m_childExtraInfo.Find(Ptr<CUIItem>(dialog->m_historyCombo))->second.m_label, UniString(L"History"));

    // Setting the combo box's value acts as a pick. 'maps\x.txt' is put after '\game\data\', and
    // the directory of the result becomes the current one.
    dialog->m_historyCombo->SetValue(UniString(L"maps\\x.txt"));
    EXPECT_EQ(Current(*dialog), "\\game\\data\\maps\\") << "put after the hidden part";
    EXPECT_TRUE(dialog->m_historyCombo->GetAsString().IsEmpty());
    // The picked entry was already the first, so the order does not change.
    EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), "maps\\x.txt,\\other\\y.txt");

    dialog->ChangeCurrentDirectory(String(Data));
    dialog->m_historyCombo->SetValue(UniString(L"\\other\\y.txt"));
    EXPECT_EQ(Current(*dialog), Data) << "an entry outside the locked root moves nothing";
    // The lock stops the move but not the reordering: the refused entry has still come to the
    // front of the history.
    EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), "\\other\\y.txt,maps\\x.txt");
    dialog->Destroy();

    Ptr<CUIDialogFile> without = CUIDialogs::ChooseFile(Ptr<CUIWindow>(), String("no_such_history"), String(),
                                                        StringStar, true, String(Data), true, true, nullptr);
    EXPECT_FALSE(without->m_historyCombo) << "no variable, no row";
    without->Destroy();
}

TEST_F(UIDialogFile, OkRecordsTheReportedPathInTheHistory)
{
    // One older entry, so that the result shows both that the new path is added and on which side.
    VEditorMaterialsTextureLast.ForceSet(String("old"));
    CFileReports reports;
    Ptr<CUIDialogFile> dialog = CUIDialogs::ChooseFile(Ptr<CUIWindow>(), VEditorMaterialsTextureLast.GetName(),
                                                       String(), StringStar, true, String(Data), true, true, &reports);
    Type(*dialog, L"scripts\\init.nut");
    Press(*dialog, dialog->m_okButton);
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"file -1 'scripts\\init.nut'"});
    // The history gets the path as it was reported, without the hidden part. That is the form a
    // later pick puts after the root again.
    EXPECT_STREQ(VEditorMaterialsTextureLast.GetValue().c_str(), "scripts\\init.nut,old");
    CUIItem::PerformDestroy();
}

TEST_F(UIDialogFile, TheDirectoryDialogEntersDirectoriesAndChoosesWhereItIs)
{
    CFileReports reports;
    Ptr<CUIDialogFile> dialog =
        CUIDialogs::ChooseDirectory(Ptr<CUIWindow>(), String(), String(), String(Data), true, true, &reports);
    EXPECT_FALSE(dialog->m_nameEdit);
    // The list and the set of directory names are filled by hand, so the test needs no such files
    // on disk. Only the maps entry goes into the set, and that marks it as a directory to enter;
    // a.txt is just a row.
    dialog->m_filesList->SetValuesList(Strings({"\\game\\data\\maps\\", "\\game\\data\\a.txt"}));
    dialog->m_directoryNames.Insert(String("\\game\\data\\maps\\"));
    for (int key : {Enter, KeyDoubleClick})
    {
        SCOPED_TRACE(key);
        dialog->m_filesList->SetValue(UniString(L"\\game\\data\\a.txt"));
        dialog->OnControlKeyEvent(Ptr<CUIControl>(dialog->m_filesList), key, true);
        EXPECT_EQ(Current(*dialog), Data) << "off a directory entry nothing happens";
        EXPECT_TRUE(reports.m_reports.empty());
        dialog->m_filesList->SetValue(UniString(L"\\game\\data\\maps\\"));
        // The press and the release of one key both arrive here. Acting on both would enter a
        // directory twice for one stroke.
        dialog->OnControlKeyEvent(Ptr<CUIControl>(dialog->m_filesList), key, false);
        EXPECT_EQ(Current(*dialog), Data) << "a release does nothing";
        dialog->OnControlKeyEvent(Ptr<CUIControl>(dialog->m_filesList), key, true);
        EXPECT_EQ(Current(*dialog), "\\game\\data\\maps\\");
        dialog->ChangeCurrentDirectory(String(Data));
    }
    dialog->Destroy();

    // Nothing selected: the directory the dialog is in, less the hidden part.
    for (bool hide : {false, true})
    {
        CFileReports chosen;
        Ptr<CUIDialogFile> directory =
            CUIDialogs::ChooseDirectory(Ptr<CUIWindow>(), String(), String(), String(Data), true, hide, &chosen);
        directory->ChangeCurrentDirectory(String("\\game\\data\\maps\\"));
        Press(*directory, directory->m_okButton);
        // With the root hidden, '\game\data\maps\' is reported as 'maps\'. The closing backslash
        // stays in both forms.
        EXPECT_EQ(chosen.m_reports,
                  std::vector<std::string>{hide ? "directory 'maps\\'" : "directory '\\game\\data\\maps\\'"});
        CUIItem::PerformDestroy();
    }
}

TEST_F(UIDialogFile, TheWindowHasNoBoxesIsFourHundredWideAndComesBackWhereItWasMoved)
{
    // Four times -1 stands for no stored rectangle, so the first dialog opens with its own
    // position and width.
    VEditorWindowFileChooser.ForceSet(String("(-1,-1,-1,-1)"));
    Ptr<CUIDialogFile> dialog = NameDialog("", false, false, nullptr);
    EXPECT_EQ(dialog->m_flags & (CUIWindow::WINDOW_MINIMIZE_BOX | CUIWindow::WINDOW_CLOSE_BOX), 0);
    EXPECT_TRUE(dialog->m_flags & CUIWindow::WINDOW_MOVABLE);
    EXPECT_TRUE(dialog->m_modal);
    EXPECT_EQ(dialog->m_caption, UniString(L"Choose file"));
    Draw(*dialog);
    EXPECT_EQ(dialog->m_size.x, 400.0f);
    // Where a drag leaves it.
    dialog->SetPositionAndSize(Vec4(220.0f, 130.0f, -1.0f, -1.0f));
    dialog->Destroy();
    // Destroy stores the position together with the -1 sizes, not the 400 that was drawn. The
    // expected text comes from the same FromVec, so the test does not depend on how numbers are
    // written.
    EXPECT_STREQ(VEditorWindowFileChooser.GetValue().c_str(), String::FromVec(Vec4(220, 130, -1, -1)).c_str());

    Ptr<CUIDialogFile> again = NameDialog("", false, false, nullptr);
    Draw(*again);
    EXPECT_EQ(again->m_position, Vec2(220.0f, 130.0f));
    // The stored width of -1 leaves the dialog its own width, so only the position comes back.
    EXPECT_EQ(again->m_size.x, 400.0f);
    again->Destroy();
}

TEST_F(UIDialogFile, ADamagedRectangleStillGivesAWindowOnTheScreen)
{
    // The texts cover values that are no numbers, positions far off either side, infinities, a
    // size larger than the screen at a good position, and a text that is no vector.
    for (const char* text : {"(nan,nan,nan,nan)", "(-100000,-100000,-1,-1)", "(1e30,1e30,1e30,1e30)",
                             "(200,150,5000,5000)", "(inf,-inf,-inf,inf)", "garbage"})
    {
        SCOPED_TRACE(text);
        VEditorWindowFileChooser.ForceSet(String(text));
        Ptr<CUIDialogFile> dialog = NameDialog("", false, false, nullptr);
        Draw(*dialog);
        // The four checks hold the whole window inside the safe area, its upper left corner and
        // its lower right one. A position left at nan fails them too, since every ordered
        // comparison with nan is false.
        EXPECT_GE(dialog->m_position.x, SafeX);
        EXPECT_GE(dialog->m_position.y, SafeY);
        EXPECT_LE(dialog->m_position.x + dialog->m_size.x, SafeX + SafeW);
        EXPECT_LE(dialog->m_position.y + dialog->m_size.y, SafeY + SafeH);
        dialog->Destroy();
    }
}

TEST_F(UIDialogFile, CancelReportsAndTheDialogLeavesTheCountAtDestroy)
{
    // The count is static and shared by all dialogs, so the test compares with its value at the
    // start and not with zero.
    const int before = CUIDialogs::m_dialogsActive;
    CFileReports reports;
    Ptr<CUIDialogFile> dialog = NameDialog("", false, false, &reports);
    dialog->m_dialogId = 3;
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before + 1);
    Press(*dialog, dialog->m_cancelButton);
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"cancel 3"});
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before + 1) << "still on screen until the next frame";
    CUIItem::PerformDestroy();
    // The count falls when the dialog is destroyed, not when its last Ptr goes. Otherwise a caller
    // that keeps the returned Ptr would keep the dialog counted.
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before) << "the caller still holds the opener's Ptr";
    // Letting go of the Ptr must not lower the count a second time.
    dialog = nullptr;
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before) << "left once";
}

TEST_F(UIDialogFile, TheParentGetsTheFocusBackAtDestroy)
{
    Ptr<CUIWindow> parent(new CUIWindow(Ptr<CUIContainer>(new CUIContainerOrder), UniString(L"Parent")));
    parent->SetVisible(true);
    Ptr<CUIDialogFile> dialog =
        CUIDialogs::ChooseFile(Ptr<CUIWindow>(parent), String(), StringStar, true, String(Data), false, false, nullptr);
    EXPECT_FALSE(parent->m_hasFocus);
    dialog->Destroy();
    EXPECT_TRUE(parent->m_hasFocus);
    // The dialog lets go of its parent at Destroy. It can still be read here because the test's
    // own Ptr keeps the object alive.
    EXPECT_FALSE(dialog->m_parent);
    parent->Destroy();
}
} // namespace
