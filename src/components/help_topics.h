/*
 * Turns a help context number into the file name of the help page that explains it. Callers pass
 * the numbers around as plain int; helpTopics pairs each constant with a page, and helpPageOf()
 * searches that table. A number without a row falls back to the contents page, so a lookup has no
 * failure result to handle. The pages are bare file names, and HelpWindow puts the qthelp: root in
 * front of them when it loads one. A new topic needs both a constant and a table row.
 */
#pragma once
// The help context numbers of the window, its dialogs and their messages, and the help page that
// explains each. F1 on a control and the Help button of a message open the page of its number.

#include <QLatin1String>

namespace cantrevo {

namespace HelpContext {
// The numbers are keys compared only for equality, so their order and gaps carry no meaning to the
// lookup. 0 has to stay unused here, because MessageRequest takes a helpContext of 0 to mean no
// Help button.
inline constexpr int Window = 10; // the lists, the folder tree and the toolbars
inline constexpr int InformationPanels = 40;
inline constexpr int FileMenu = 61;
inline constexpr int UtilitiesMenu = 62;
inline constexpr int HelpMenu = 63;
inline constexpr int Search = 70;
inline constexpr int Preferences = 80;
inline constexpr int OpenPassedList = 141;
inline constexpr int SavePassedList = 142;
inline constexpr int OpenAuditionList = 151;
inline constexpr int SaveAuditionList = 152;
inline constexpr int StatusBar = 250;
// Messages.
inline constexpr int ConversionError = 300;
inline constexpr int ErrorReadingFile = 303;
inline constexpr int CreateFolder = 304;
inline constexpr int OverwriteFile = 305;
inline constexpr int CopyComplete = 306;
inline constexpr int NoListToSave = 307;
inline constexpr int SelectEntryToDelete = 308;
inline constexpr int StopPlaybackFirst = 309;
inline constexpr int MergeList = 310;
inline constexpr int RemoveMissingEntries = 311;
inline constexpr int FilesNotFound = 312;
inline constexpr int SelectFileFirst = 313;
inline constexpr int SwapLists = 315;
inline constexpr int NotAListFile = 316;
inline constexpr int DeleteFile = 317;
inline constexpr int DeleteFailed = 318;
inline constexpr int FoldersMustDiffer = 319;
inline constexpr int SelectFolderToSearch = 321;
// Menu items of their own.
inline constexpr int Mixer = 503;
inline constexpr int AudioProperties = 504;
inline constexpr int Print = 505;
} // namespace HelpContext

// The page is a view of a string literal, which lives as long as the program, so a row owns
// nothing and is cheap to copy.
struct HelpTopic {
    int context;
    QLatin1String page; // file name within the help collection
};

// Also the fallback of helpPageOf(), so renaming this page affects every number without a topic.
inline constexpr QLatin1String helpContentsPage{"contents.html"};
// Has no context number; HelpWindow::showHelpOnHelp() asks for it by name.
inline constexpr QLatin1String helpOnHelpPage{"using_help.html"};

// Rows may stand in any order, but a number needs a single row: the search stops at the first
// match, so a later duplicate would never be reached.
inline constexpr HelpTopic helpTopics[] = {
    {HelpContext::Window, QLatin1String("window.html")},
    {HelpContext::InformationPanels, QLatin1String("information_panels.html")},
    {HelpContext::FileMenu, QLatin1String("file_menu.html")},
    {HelpContext::UtilitiesMenu, QLatin1String("utilities_menu.html")},
    {HelpContext::HelpMenu, QLatin1String("help_menu.html")},
    {HelpContext::Search, QLatin1String("search.html")},
    {HelpContext::Preferences, QLatin1String("preferences.html")},
    {HelpContext::OpenPassedList, QLatin1String("open_passed_list.html")},
    {HelpContext::SavePassedList, QLatin1String("save_passed_list.html")},
    {HelpContext::OpenAuditionList, QLatin1String("open_audition_list.html")},
    {HelpContext::SaveAuditionList, QLatin1String("save_audition_list.html")},
    {HelpContext::StatusBar, QLatin1String("status_bar.html")},
    {HelpContext::ConversionError, QLatin1String("msg_conversion_error.html")},
    {HelpContext::ErrorReadingFile, QLatin1String("msg_error_reading_file.html")},
    {HelpContext::CreateFolder, QLatin1String("msg_create_folder.html")},
    {HelpContext::OverwriteFile, QLatin1String("msg_overwrite.html")},
    {HelpContext::CopyComplete, QLatin1String("msg_copy_complete.html")},
    {HelpContext::NoListToSave, QLatin1String("msg_no_list_to_save.html")},
    {HelpContext::SelectEntryToDelete, QLatin1String("msg_select_entry.html")},
    {HelpContext::StopPlaybackFirst, QLatin1String("msg_stop_playback.html")},
    {HelpContext::MergeList, QLatin1String("msg_merge_list.html")},
    {HelpContext::RemoveMissingEntries, QLatin1String("msg_remove_missing.html")},
    {HelpContext::FilesNotFound, QLatin1String("msg_files_not_found.html")},
    {HelpContext::SelectFileFirst, QLatin1String("msg_select_file.html")},
    {HelpContext::SwapLists, QLatin1String("msg_swap_lists.html")},
    {HelpContext::NotAListFile, QLatin1String("msg_not_a_list_file.html")},
    {HelpContext::DeleteFile, QLatin1String("msg_delete_file.html")},
    {HelpContext::DeleteFailed, QLatin1String("msg_delete_failed.html")},
    {HelpContext::FoldersMustDiffer, QLatin1String("msg_folders_differ.html")},
    {HelpContext::SelectFolderToSearch, QLatin1String("msg_select_search_folder.html")},
    {HelpContext::Mixer, QLatin1String("mixer.html")},
    {HelpContext::AudioProperties, QLatin1String("audio_properties.html")},
    {HelpContext::Print, QLatin1String("print.html")},
};

// The page of a context number; the contents page for a number without a topic.
constexpr QLatin1String helpPageOf(int context) {
    // Walks the rows from the top, which also works at compile time. For 70 it stops at the sixth
    // row and returns search.html; 314 matches no row and falls through to the contents page.
    for (const HelpTopic& topic : helpTopics) {
        if (topic.context == context)
            return topic.page;
    }
    return helpContentsPage;
}

} // namespace cantrevo
