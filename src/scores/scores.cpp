#include "app/form.h"

// The best-score table and the settings file come here; until then a game
// over enters nothing and the end of the program writes nothing.
void TForm1::enterScore() {}

void TForm1::FormHide(Component*) {}
