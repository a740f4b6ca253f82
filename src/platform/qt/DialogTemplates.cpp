/*
 * Builds the menu bar and every window's dialog template as function-local statics, created once
 * on the first call, even when first calls run concurrently, and returned by reference for the
 * rest of the run. Each template gives a leading number, a title, a width and height, a font and
 * size, window styles, an optional menu and a control list made through Ctl. Control ids come from
 * ControlIds.h wherever a window has its own. The main window points to the object returned by
 * MainMenuTemplate, which stays valid because that object is static too.
 */
#include "platform/qt/DialogTemplates.h"

#include <utility>

#include "platform/ControlIds.h"
#include "settings/SettingsNames.h"

namespace kavelmark
{
namespace
{

using namespace ControlStyle;

// Style sets reused across the templates below, so that the same kind of control carries the same
// flags in each window.
constexpr std::uint32_t kLabel = GroupStart;
constexpr std::uint32_t kButton = TabStop;
constexpr std::uint32_t kLineEdit = AutoHScroll | Border | TabStop;
// Read-only, so the main window's detail fields show an entry's values without letting them be
// edited.
constexpr std::uint32_t kDetailEdit = ReadOnly | AutoHScroll | Border | TabStop;
// Used only for the entry dialog's three value edits, the only controls here with WantReturn and
// AutoVScroll.
constexpr std::uint32_t kValueEdit = MultiLine | AutoVScroll | AutoHScroll | WantReturn | Border | TabStop;
// A vertical scroll bar and a tab stop; the config lists add Sorted to this.
constexpr std::uint32_t kDropList = VScroll | TabStop;

} // namespace

// Copies the caption into the template and moves items in, so callers may pass a temporary list.
// The fields keep the argument order: id, kind, caption, x, y, w, h, style, items.
ControlTemplate Ctl(int id, ControlKind kind, const std::string& caption, int x, int y, int w, int h,
                    std::uint32_t style, std::vector<std::string> items)
{
    return ControlTemplate{id, kind, caption, x, y, w, h, style, std::move(items)};
}

// Only the main window template refers to this menu.
const MenuBarTemplate& MainMenuTemplate()
{
    // Three menus. Entries with empty text and id 0 fall between the groups of the Datei menu, and
    // every other entry pairs its text with a command id.
    static const MenuBarTemplate menu{
        131,
        {
            {"&Datei",
             {
                 {"Datei &öffnen", ID_FILE_OPEN},
                 {"Datei &speichern", ID_FILE_SAVE},
                 {"Datei speichern &unter", ID_FILE_SAVE_AS},
                 {"&Konfliktkopien zusammenführen…", ID_MERGE_COPIES},
                 {"", 0},
                 {"&Importieren…", ID_IMPORT},
                 {"&Exportieren…", ID_EXPORT},
                 {"", 0},
                 {"&Über", IDM_ABOUTBOX},
                 {"", 0},
                 {"&Beenden", ID_APP_EXIT},
             }},
            {"&Bearbeiten",
             {
                 {"Code &kopieren", ID_COPY_TOTP_CODE},
                 {"&Zwei-Faktor-Code hinzufügen…", ID_ADD_TOTP},
             }},
            {"E&xtras",
             {
                 {"&Passwort ändern", ID_CHANGE_PASSWORD},
                 {"&Config", ID_CONFIG},
                 {"&Kennwörter prüfen…", ID_CHECK_PASSWORDS},
                 {"Sp&erren", ID_LOCK},
                 {"&Suchen...", ID_FIND},
             }},
        },
    };
    return menu;
}

// Resizable, with minimize box, app-window and foreground styles, and the only template with a
// menu.
const DialogTemplate& MainWindowTemplate()
{
    // Positions and sizes are in the units of the 320 by 203 frame. The list spans x 8 to 312 and
    // the detail fields 220 to 312, leaving 8 on the right. The buttons step by 56 from x 8, so
    // the detail labels start at 176, and the detail rows step by 12 from y 158.
    static const DialogTemplate dialog{
        102,
        "Kavelmark",
        320,
        203,
        "MS Sans Serif",
        8,
        DialogStyle::Resizable | DialogStyle::MinimizeBox | DialogStyle::ContextHelp | DialogStyle::AppWindow |
            DialogStyle::Foreground,
        &MainMenuTemplate(),
        {
            Ctl(control::main::kEntryList, ControlKind::ListView, "", 8, 28, 304, 124,
                SingleSelection | Sorted | ShareImageLists | Border | TabStop),
            Ctl(control::main::kAdd, ControlKind::PushButton, "&Hinzufügen", 8, 160, 50, 14, kButton),
            Ctl(control::main::kDelete, ControlKind::PushButton, "&Löschen", 64, 160, 50, 14, kButton),
            Ctl(control::main::kChange, ControlKind::PushButton, "&Ändern", 120, 160, 50, 14, kButton),
            Ctl(control::main::kDetailLabels[0], ControlKind::Static, "Field1", 176, 160, 40, 8, kLabel),
            Ctl(control::main::kDetailFields[0], ControlKind::Edit, "", 220, 158, 92, 12, kDetailEdit),
            Ctl(control::main::kDetailLabels[1], ControlKind::Static, "Field2", 176, 172, 40, 8, kLabel),
            Ctl(control::main::kDetailFields[1], ControlKind::Edit, "", 220, 170, 92, 12, kDetailEdit),
            Ctl(control::main::kDetailLabels[2], ControlKind::Static, "Field3", 176, 184, 40, 8, kLabel),
            Ctl(control::main::kDetailFields[2], ControlKind::Edit, "", 220, 182, 92, 12, kDetailEdit),
            Ctl(1, ControlKind::DefaultButton, "&Verbergen", 8, 180, 50, 14, kButton),
            Ctl(2, ControlKind::PushButton, "Be&enden", 64, 180, 50, 14, kButton),
            Ctl(ID_HELP, ControlKind::PushButton, "Hilfe", 120, 180, 50, 14, kButton),
            Ctl(control::main::kFilterLabel, ControlKind::Static, "&Kategorie", 8, 12, 52, 8, kLabel),
            Ctl(control::main::kFilter, ControlKind::ComboBoxEx, "", 64, 8, 248, 120, kDropList),
        },
    };
    return dialog;
}

const DialogTemplate& EditEntryTemplate()
{
    // The three value edits grow in height (20, 36 and 84), ending at y 128 + 84 = 212 within the
    // 219-high frame. OK and Cancel sit in a column at x 292, right of the fields that end at 64 +
    // 220 = 284.
    static const DialogTemplate dialog{
        134,
        "Eintrag Hinzufügen",
        350,
        219,
        "MS Sans Serif",
        8,
        DialogStyle::Resizable | DialogStyle::NoCloseBox | DialogStyle::ContextHelp,
        nullptr,
        {
            Ctl(control::edit::kCategoryLabel, ControlKind::Static, "&Kategorie", 4, 4, 60, 8, kLabel),
            Ctl(control::edit::kCategoryList, ControlKind::ComboBoxEx, "", 64, 4, 220, 96, kDropList),
            Ctl(control::edit::kNameLabel, ControlKind::Static, "&Name", 4, 24, 60, 8, kLabel),
            Ctl(control::edit::kName, ControlKind::Edit, "", 64, 22, 220, 12, kLineEdit),
            Ctl(control::edit::kDescriptionLabel, ControlKind::Static, "&Beschreibung", 4, 40, 60, 8, kLabel),
            Ctl(control::edit::kDescription, ControlKind::Edit, "", 64, 38, 220, 12, kLineEdit),
            Ctl(control::edit::kLabels[0], ControlKind::Static, "Field1", 4, 58, 60, 8, kLabel),
            Ctl(control::edit::kValues[0], ControlKind::Edit, "", 64, 56, 220, 20, kValueEdit),
            Ctl(control::edit::kLabels[1], ControlKind::Static, "Field2", 4, 86, 60, 8, kLabel),
            Ctl(control::edit::kValues[1], ControlKind::Edit, "", 64, 84, 220, 36, kValueEdit),
            Ctl(control::edit::kLabels[2], ControlKind::Static, "Field3", 4, 130, 60, 8, kLabel),
            Ctl(control::edit::kValues[2], ControlKind::Edit, "", 64, 128, 220, 84, kValueEdit),
            Ctl(1, ControlKind::DefaultButton, "OK", 292, 4, 50, 14, kButton),
            Ctl(2, ControlKind::PushButton, "Cancel", 292, 24, 50, 14, kButton),
        },
    };
    return dialog;
}

const DialogTemplate& LoginTemplate()
{
    // The password edit combines Password with the ordinary line-edit flags. Prompt, edit and
    // buttons share the left margin 7, and 7 + 124 = 131 leaves 7 on the right of the 138 width.
    static const DialogTemplate dialog{
        135,
        "Kavelmark Login",
        138,
        72,
        "MS Sans Serif",
        8,
        DialogStyle::NoCloseBox | DialogStyle::Foreground,
        nullptr,
        {
            Ctl(control::login::kPrompt, ControlKind::Static, "Bitte geben Sie Ihr Kennwort ein.", 7, 7, 124, 16, None),
            Ctl(control::login::kPassword, ControlKind::Edit, "", 7, 28, 124, 12, Password | kLineEdit),
            Ctl(1, ControlKind::DefaultButton, "OK", 7, 50, 50, 14, kButton),
            Ctl(2, ControlKind::PushButton, "Cancel", 81, 50, 50, 14, kButton),
        },
    };
    return dialog;
}

const DialogTemplate& ConfigTemplate()
{
    // Each of the two drop lists receives its single entry through Ctl's items argument and adds
    // Sorted to kDropList. The hardened-format check box sits below them, above the OK and Cancel
    // row at y 138.
    static const DialogTemplate dialog{
        137,
        "Config",
        144,
        159,
        "MS Sans Serif",
        8,
        DialogStyle::Resizable | DialogStyle::NoCloseBox,
        nullptr,
        {
            Ctl(1, ControlKind::DefaultButton, "OK", 7, 138, 50, 14, kButton),
            Ctl(2, ControlKind::PushButton, "Cancel", 62, 138, 50, 14, kButton),
            Ctl(control::config::kFileNameLabel, ControlKind::Static, "Filename:", 7, 7, 60, 8, None),
            Ctl(control::config::kFileName, ControlKind::Edit, "", 7, 17, 86, 12, kLineEdit),
            Ctl(control::config::kBrowse, ControlKind::PushButton, "?", 97, 16, 15, 14, kButton),
            Ctl(control::config::kHideTimeLabel, ControlKind::Static, "Ausblenzeit (mSec):", 7, 35, 70, 8, None),
            Ctl(control::config::kHideTime, ControlKind::Edit, "", 7, 45, 105, 12, kLineEdit),
            Ctl(control::config::kCipherList, ControlKind::ComboBox, "", 7, 73, 105, 48, kDropList | Sorted,
                {"TwoFish"}),
            Ctl(control::config::kCipherLabel, ControlKind::Static, "Verschlüsselung:", 7, 63, 70, 8, None),
            Ctl(control::config::kBlockModeList, ControlKind::ComboBox, "", 7, 101, 105, 48, kDropList | Sorted,
                {"CBC - Cipher Block Chaining"}),
            Ctl(control::config::kBlockModeLabel, ControlKind::Static, "Block-Mode:", 7, 91, 70, 8, None),
            Ctl(control::config::kHardenedFormat, ControlKind::CheckBox, "&Gehärtetes Dateiformat (V0.4)", 7, 119, 130,
                10, kButton),
        },
    };
    return dialog;
}

const DialogTemplate& AboutTemplate()
{
    // Style of the two notice edits, local to this template: read-only and multi-line, with a
    // vertical scroll bar.
    constexpr std::uint32_t kNotice = MultiLine | ReadOnly | AutoVScroll | VScroll | Border | TabStop;
    // The e-mail and web lines join a fixed prefix with the settings constants when the static is
    // first built. Each notice edit and its link lie inside their group box: the first box spans y
    // 96 to 162 and holds the edit at 108 to 146 and the link at 150 to 158. The second box spans
    // 168 to 236, with the edit at 180 to 218 and the link at 222 to 230.
    static const DialogTemplate dialog{
        100,
        "Info über Kavelmark",
        247,
        243,
        "MS Sans Serif",
        8,
        DialogStyle::Resizable | DialogStyle::NoCloseBox,
        nullptr,
        {
            Ctl(1, ControlKind::DefaultButton, "OK", 190, 7, 50, 14, kButton | GroupStart),
            Ctl(control::about::kLayoutNotice, ControlKind::Edit, "", 14, 108, 219, 38, kNotice),
            Ctl(control::about::kCryptoNotice, ControlKind::Edit, "", 14, 180, 219, 38, kNotice),
            Ctl(control::about::kIcon, ControlKind::Icon, "", 7, 7, 21, 20, None),
            Ctl(control::about::kVersion, ControlKind::Static, "Kavelmark Version 1.0", 38, 7, 145, 8, NoPrefix),
            Ctl(control::about::kBuildLine, ControlKind::Static, "Build", 38, 18, 145, 8, None),
            Ctl(control::about::kCopyright, ControlKind::Static, "Copyright (C) 2026 Brenkholt", 38, 34, 145, 8, None),
            Ctl(control::about::kMaker, ControlKind::Static, "Kavelmark-Team, Brenkholt", 38, 45, 145, 8, None),
            Ctl(control::about::kMail, ControlKind::Static, std::string("e-mail: ") + settings::kMakerEMail, 38, 56,
                145, 8, None),
            Ctl(control::about::kMakerLink, ControlKind::Static, std::string("WWW: ") + settings::kMakerHomePage, 38,
                67, 145, 8, None),
            Ctl(control::about::kLayoutGroup, ControlKind::GroupBox, "Panelgrid", 7, 96, 233, 66, None),
            Ctl(control::about::kLayoutLink, ControlKind::Static, "WWW: https://www.example.org/panelgrid", 14, 150,
                219, 8, None),
            Ctl(control::about::kCryptoGroup, ControlKind::GroupBox, "Crypto++ Lib", 7, 168, 233, 68, None),
            Ctl(control::about::kCryptoLink, ControlKind::Static, "WWW: https://www.cryptopp.com/", 14, 222, 219, 8,
                None),
        },
    };
    return dialog;
}

// The find, generator and check templates name the ControlStyle flags directly instead of using
// the shared sets above.
const DialogTemplate& FindTemplate()
{
    using namespace ControlStyle;
    // The leading number is 0 here, as in the generator and check report templates, and the
    // buttons use IDOK and IDCANCEL rather than 1 and 2.
    static const DialogTemplate dialog{
        0,
        "Suchen",
        180,
        48,
        "MS Sans Serif",
        8,
        DialogStyle::Resizable,
        nullptr,
        {
            Ctl(control::find::kTextLabel, ControlKind::Static, "Suchen &nach:", 7, 9, 50, 8, GroupStart),
            Ctl(control::find::kText, ControlKind::Edit, "", 60, 7, 113, 12, AutoHScroll | Border | TabStop),
            Ctl(IDOK, ControlKind::DefaultButton, "&Weitersuchen", 68, 27, 50, 14, TabStop | GroupStart),
            Ctl(IDCANCEL, ControlKind::PushButton, "Abbrechen", 123, 27, 50, 14, TabStop),
        },
    };
    return dialog;
}

const DialogTemplate& GeneratorTemplate()
{
    using namespace ControlStyle;
    // Check boxes carry only TabStop. The four rows step by 12 from y 25 to 61, and the candidate
    // edit is read-only.
    constexpr std::uint32_t kBox = TabStop;
    static const DialogTemplate dialog{
        0,
        "Kennwort erzeugen",
        200,
        150,
        "MS Sans Serif",
        8,
        DialogStyle::Resizable,
        nullptr,
        {
            Ctl(control::generator::kLengthLabel, ControlKind::Static, "&Länge (8 bis 64):", 7, 9, 70, 8, GroupStart),
            Ctl(control::generator::kLength, ControlKind::Edit, "", 80, 7, 30, 12, AutoHScroll | Border | TabStop),
            Ctl(control::generator::kUpper, ControlKind::CheckBox, "&Großbuchstaben (A-Z)", 7, 25, 186, 10, kBox),
            Ctl(control::generator::kLower, ControlKind::CheckBox, "&Kleinbuchstaben (a-z)", 7, 37, 186, 10, kBox),
            Ctl(control::generator::kDigits, ControlKind::CheckBox, "&Ziffern (0-9)", 7, 49, 186, 10, kBox),
            Ctl(control::generator::kSpecial, ControlKind::CheckBox, "&Sonderzeichen (!#$%...)", 7, 61, 186, 10, kBox),
            Ctl(control::generator::kCandidateLabel, ControlKind::Static, "Kennwort:", 7, 79, 60, 8, GroupStart),
            Ctl(control::generator::kCandidate, ControlKind::Edit, "", 7, 89, 186, 12,
                ReadOnly | AutoHScroll | Border | TabStop),
            Ctl(control::generator::kStrength, ControlKind::Static, "", 7, 105, 120, 8, NoPrefix),
            Ctl(control::generator::kNew, ControlKind::PushButton, "&Neu", 143, 103, 50, 14, TabStop),
            Ctl(IDOK, ControlKind::DefaultButton, "OK", 88, 129, 50, 14, TabStop | GroupStart),
            Ctl(IDCANCEL, ControlKind::PushButton, "Abbrechen", 143, 129, 50, 14, TabStop),
        },
    };
    return dialog;
}

const DialogTemplate& CheckReportTemplate()
{
    using namespace ControlStyle;
    // The progress field and the cancel button start Hidden. The findings list has no Sorted flag,
    // unlike the main window's entry list. Right edges line up at x 323 (7 + 316, 265 + 58), 7
    // short of the 330 frame.
    static const DialogTemplate dialog{
        0,
        "Kennwörter prüfen",
        330,
        210,
        "MS Sans Serif",
        8,
        DialogStyle::Resizable,
        nullptr,
        {
            Ctl(control::check::kListLabel, ControlKind::Static, "Liste der &Datenlecks:", 7, 9, 80, 8, GroupStart),
            Ctl(control::check::kListPath, ControlKind::Edit, "", 90, 7, 170, 12,
                ReadOnly | AutoHScroll | Border | TabStop),
            Ctl(control::check::kChooseList, ControlKind::PushButton, "&Liste wählen…", 265, 6, 58, 14, TabStop),
            Ctl(control::check::kListState, ControlKind::Static, "", 7, 24, 316, 16, NoPrefix),
            Ctl(control::check::kFindingsLabel, ControlKind::Static, "&Befunde:", 7, 44, 100, 8, GroupStart),
            Ctl(control::check::kFindings, ControlKind::ListView, "", 7, 54, 316, 100,
                Border | TabStop | SingleSelection),
            Ctl(control::check::kStatus, ControlKind::Static, "", 7, 162, 150, 8, NoPrefix),
            Ctl(control::check::kProgress, ControlKind::Static, "", 160, 161, 100, 10, Hidden),
            Ctl(control::check::kCancelCheck, ControlKind::PushButton, "Abbrechen", 265, 159, 58, 14, TabStop | Hidden),
            Ctl(control::check::kOfflineNote, ControlKind::Static,
                "Die Prüfung läuft nur auf diesem Rechner; nichts wird über ein Netz gesendet.", 7, 182, 250, 16,
                NoPrefix),
            Ctl(IDCANCEL, ControlKind::PushButton, "Schließen", 265, 189, 58, 14, TabStop | GroupStart),
        },
    };
    return dialog;
}

} // namespace kavelmark
