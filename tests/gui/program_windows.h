#pragma once
// The program's windows over a test context, as the program makes them: the
// main window with the first partition of the drive tree selected, the
// confirmation box and the results window.
#include "app/confirmation_box.h"
#include "app/main_window.h"
#include "app/results_window.h"
#include "gui_test_support.h"

namespace vantrel::gui::test {

struct Program {
    explicit Program(TestContext& context)
        : app(*context.app), main(*context.app), confirmation(*context.app),
          results(*context.app, *main.Information(), confirmation, &main) {
        main.SetWindows(&results, &confirmation);
        main.show();
        for (QTreeWidgetItemIterator it(main.DriveList); *it; ++it)
            if ((*it)->childCount() == 0) {
                main.DriveList->setCurrentItem(*it);
                break;
            }
    }
    void Start() { StartAndWait(main, app); }

    AppContext& app;
    MainWindow main;
    ConfirmationBox confirmation;
    ResultsWindow results;
};

}  // namespace vantrel::gui::test
