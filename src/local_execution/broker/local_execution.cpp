// The local coding-agent broker lives in this library; its parts are added module by module.
namespace velnor::local_execution {
int libraryMarker() { return 0; }
}  // namespace velnor::local_execution
