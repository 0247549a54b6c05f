#pragma once

#include "assist_project.h"

// A TypeScript project of two files, "helper.ts" exporting debounceCall and
// "main.ts", open in the real typescript-language-server of the test peers.
class AssistTypeScriptProject : public AssistProject {
protected:
    void launch(const QString& mainText)
    {
        AssistProject::launch(typeScriptPeer, mainText);
        helper = file(QStringLiteral("helper.ts"));
    }

    QUrl helper;
};
