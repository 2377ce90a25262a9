#pragma once

// `dovavev render PICTURE LIST [options]`: renders the path of LIST over PICTURE into a video
// file, frame by frame, without a window or a display. Exit codes: 0 done, 1 a failure (a
// picture or list that cannot be read, a list that cannot start, an output that cannot be
// written), 2 a usage error, 128 + the signal when SIGINT or SIGTERM ended it early (the file
// is finished and plays with every frame written).
namespace dovavev::cli {

// argv[1] is "render".
int RunRenderCommand(int argc, char** argv);

}  // namespace dovavev::cli
