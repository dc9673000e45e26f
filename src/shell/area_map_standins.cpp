// Stand-in until the title scene lands: a weak definition of the title state,
// replaced at link time by the title's own. Delete with the stand-in title.h.
#include "shell/title.h"

__attribute__((weak)) TitleState title;
