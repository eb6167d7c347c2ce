#pragma once

// What the application sets up once, before the window exists: the title, the user's
// language for the tool's own messages, and the font the window asks for. No bus is
// reached here: the application-server channel connects on each use, so that start-up
// goes on without a bus and a later click tries again.
void setUpApplication();
