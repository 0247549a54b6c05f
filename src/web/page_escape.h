#pragma once

class ModalShell;

// A web view takes every key it is given, Escape included, before a shortcut
// or the frame around it sees one, so Escape from inside a page would never
// dismiss the sheet. This watches the keys on their way to the sheet's
// widgets and dismisses it on Escape from anywhere within, as Escape does in
// every other modal.
void dismissOnEscapeFromPage(ModalShell& shell);
