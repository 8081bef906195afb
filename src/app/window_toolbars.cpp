/*
 * Dresses the buttons that the toolbars have already made for their actions. For each action,
 * setUpToolbarButtons finds the button showing it and looks the action's object name up in
 * toolbarButtons, which supplies the button's name and glyph. Size and hint handling apply to a
 * button whether or not the table lists its action. Actions must be named and on their toolbars
 * before the call, because those added later are not visited.
 */
#include "app/window_toolbars.h"

#include "app/hint_switches.h"
#include "widgets/toolbar_icons.h"

#include <array>

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace cantrevo {

namespace {

// The toolbars' buttons by the actions they show, with their names where they differ from the
// action's and their glyphs.
struct ToolbarButton {
    const char* action;
    // With nullptr the button takes the action's object name.
    const char* button;
    ToolbarGlyph glyph;
};

// std::array deduces its length from the entries, so a row can be added without changing a count.
// The action names must match the object names exactly, including case.
constexpr std::array toolbarButtons{
    ToolbarButton{"Exit1", "tbbexit", ToolbarGlyph::Exit},
    ToolbarButton{"Preferences1", "tbbpref", ToolbarGlyph::Preferences},
    ToolbarButton{"Search1", "tbbSearch", ToolbarGlyph::Search},
    ToolbarButton{"tbbMixer", nullptr, ToolbarGlyph::Mixer},
    ToolbarButton{"AudioProperties1", "tbAudioProps", ToolbarGlyph::AudioProperties},
    ToolbarButton{"tbPrint", nullptr, ToolbarGlyph::Print},
    ToolbarButton{"tbLoop", nullptr, ToolbarGlyph::Loop},
    ToolbarButton{"tbStop", nullptr, ToolbarGlyph::Stop},
    ToolbarButton{"tbSkip", nullptr, ToolbarGlyph::Skip},
    ToolbarButton{"tbPause", nullptr, ToolbarGlyph::Pause},
    ToolbarButton{"tbPlay", nullptr, ToolbarGlyph::Play},
    ToolbarButton{"LoadAuditionList1", "tbaOpenAL", ToolbarGlyph::OpenList},
    ToolbarButton{"SaveAuditionList1", "tbasaveAL", ToolbarGlyph::SaveList},
    ToolbarButton{"DeleteEntry2", "tbaDeleteEntry", ToolbarGlyph::DeleteEntry},
    ToolbarButton{"ClearAuditionList1", "tbaClearAll", ToolbarGlyph::ClearList},
    ToolbarButton{"alBPM", "tbaBPM", ToolbarGlyph::Bpm},
    ToolbarButton{"tbSwoplists", nullptr, ToolbarGlyph::SwapLists},
    ToolbarButton{"OpenPassedList1", "tbpOpenPL", ToolbarGlyph::OpenList},
    ToolbarButton{"SavePassedList1", "tbpSavePL", ToolbarGlyph::SaveList},
    ToolbarButton{"tbbCopy", nullptr, ToolbarGlyph::CopyFiles},
    ToolbarButton{"tbpDeleteEntry", nullptr, ToolbarGlyph::DeleteEntry},
    ToolbarButton{"tbpClearPassedList", nullptr, ToolbarGlyph::ClearList},
    ToolbarButton{"PLBPM", "tbpbpm", ToolbarGlyph::Bpm},
};

// Used for both width and height.
constexpr int toolbarButtonPx = 32;

} // namespace

void setUpToolbarButtons(std::initializer_list<QToolBar*> toolbars, HintSwitches& hints) {
    for (QToolBar* toolbar : toolbars) {
        for (QAction* action : toolbar->actions()) {
            // Separators and embedded widgets of other kinds are not QToolButtons; the cast yields
            // nullptr for them and they are skipped.
            auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
            if (button == nullptr)
                continue;
            for (const ToolbarButton& entry : toolbarButtons) {
                // Each action name occurs once in the table, so at most one entry takes effect
                // although the loop runs on after a match.
                if (action->objectName() != QLatin1String(entry.action))
                    continue;
                // The icon goes on the action, and the button takes it over from there. A menu
                // showing the same action would take it too, hence the next call.
                action->setIcon(toolbarIcon(entry.glyph));
                // The menus show their items as text alone.
                action->setIconVisibleInMenu(false);
                button->setObjectName(QLatin1String(entry.button != nullptr ? entry.button : entry.action));
            }
            button->setFixedSize(toolbarButtonPx, toolbarButtonPx);
            hints.watch(button);
        }
        // A floating toolbar shows its buttons' tooltips; docked, it follows the window again.
        QObject::connect(toolbar, &QToolBar::topLevelChanged, toolbar, [toolbar](bool floating) {
            // Floating sets the pair to false and true, docking to true and false. The toolbar is
            // also the connection's context object, so the connection ends with it and the
            // captured pointer is not used afterwards.
            HintSwitches::setParentShowHint(toolbar, !floating);
            HintSwitches::setShowHint(toolbar, floating);
        });
    }
}

} // namespace cantrevo
