#include "bench/key_guide.h"

const QList<KeyGuide::Section>& KeyGuide::sections()
{
    static const QList<Section> table{
        {QStringLiteral("Anywhere"),
         {
             {QStringLiteral("Ctrl+N"),
              QStringLiteral("A new task, or a new project \u2014 whichever the view you're in makes")},
             {QStringLiteral("Ctrl+Shift+N"), QStringLiteral("A new project")},
             {QStringLiteral("Ctrl+Alt+N"), QStringLiteral("A new window, to have two projects open side by side")},
             {QStringLiteral("Ctrl+O"),
              QStringLiteral("Open a file: in Code if it's in a repository, otherwise in a window of its own")},
             {QStringLiteral("Ctrl+["), QStringLiteral("Back")},
             {QStringLiteral("Ctrl+R"), QStringLiteral("Read GitHub and GitLab again")},
             {QStringLiteral("Ctrl++  Ctrl+\u2212  Ctrl+0"),
              QStringLiteral("Bigger text, smaller, and back to normal")},
             {QStringLiteral("Ctrl+W"), QStringLiteral("Close the window")},
             {QStringLiteral("Ctrl+,"), QStringLiteral("Settings")},
         }},
        {QStringLiteral("Code"),
         {
             {QStringLiteral("Ctrl+Shift+O"),
              QStringLiteral("Open a file by name \u2014 start with @ for a function or type in this one")},
             {QStringLiteral("Ctrl+Shift+F"), QStringLiteral("Search every file, and replace")},
             {QStringLiteral("Ctrl+L"), QStringLiteral("Go to a line")},
             {QStringLiteral("Ctrl+Shift+T"), QStringLiteral("Bring back the last tab closed")},
             {QStringLiteral("Meta+Tab  Meta+Shift+Tab"), QStringLiteral("Next tab, previous tab")},
             {QStringLiteral("Ctrl+Alt+\u2190  Ctrl+Alt+\u2192"), QStringLiteral("The previous or next changed file")},
             {QStringLiteral("Ctrl+Alt+\u2191  Ctrl+Alt+\u2193"),
              QStringLiteral("The previous or next change in this file")},
             {QStringLiteral("Ctrl+S"), QStringLiteral("Save")},
             {QStringLiteral("Ctrl+Alt+Z"), QStringLiteral("Wrap long lines, or not")},
             {QStringLiteral("Ctrl+Meta+S"), QStringLiteral("Show or hide the files")},
             {QStringLiteral("Meta+`"), QStringLiteral("Show or hide the terminals")},
             {QStringLiteral("Ctrl+J"), QStringLiteral("Show or hide Claude")},
             {QStringLiteral("Ctrl+Alt+K"),
              QStringLiteral("Point the agent at the open file \u2014 and the lines selected \u2014 in its prompt")},
         }},
        {QStringLiteral("Finding text in a file"),
         {
             {QStringLiteral("Ctrl+F"), QStringLiteral("Find")},
             {QStringLiteral("Ctrl+Alt+F"), QStringLiteral("Find and replace")},
             {QStringLiteral("Ctrl+G  Ctrl+Shift+G"), QStringLiteral("Next match, previous match")},
             {QStringLiteral("Ctrl+Alt+E"), QStringLiteral("Find what's selected")},
         }},
    };
    return table;
}
