#pragma once

// A step the user stopped with 取消 (a 查询 that ran beside the program) fails to its caller
// like any other, but it is not a failure to report: the message the window shows right after
// it (Prompt::plain/warning/error, reportIfFailed) is not shown. Belongs to the calling thread
// and is forgotten once the program is back in its event loop.
namespace UserCancel {

// The step failing now was cancelled by the user.
void note();
// Whether the failure being reported now was a cancel; forgets it.
bool take();

} // namespace UserCancel
