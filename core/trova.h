#pragma once
// The service client's enumerations, each in the namespace the maker's client gives it
// (Trova::Network::EStatus, Trova::Popup::EKind, ...), with the maker's numbers.

namespace Trova {

namespace Network {
// The one result of a status request; Review is never produced.
enum class EStatus { Success = 0, Fail = 1, Update = 2, Pause = 3, Popup = 4, Review = 5 };
}  // namespace Network

namespace Log {
enum class Type { Show = 0, Click = 1 };
enum class Kind { Home = 0, Youtube = 1, More = 2, Popup = 3 };
}  // namespace Log

namespace Popup {
enum class EKind { No = -1, Ads = 0, App = 1, Web = 2, Channel = 3, Video = 4 };
}  // namespace Popup

namespace MoreApps {
enum class EKind { No = -1, Company = 0, App = 1 };
}  // namespace MoreApps

namespace Youtube {
enum class EKind { No = -1, Channel = 0, Video = 1 };
}  // namespace Youtube

namespace OS {
enum class EKind { Editor = 0, Android = 1, iOS = 2, Window = 3 };
}  // namespace OS

namespace Active {
enum class EKind { Pause = -1, Active = 1 };
}  // namespace Active

namespace Ads {
enum class EKind { NO = -1, All = 0, Interstitial = 1, Banner = 2 };
}  // namespace Ads

namespace Language {
enum class EKind { Korean = 1, English = 2, All = 3 };
}  // namespace Language

}  // namespace Trova
