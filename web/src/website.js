// The game's website: the one the build fixed, else the folder the page is
// in, or what ?site= names where the page's policy lets it connect.
import { t } from "./lang.js";
import { overNetwork, sideNote } from "./side_note.js";

// The loopback hosts a ?site= may name besides the page's own origin, in a
// test build alone: where the page's policy allows connections to them.
const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
const loopback = ["127.0.0.1", "localhost"]
  .filter((host) => policy && policy.content.split(";").some((d) => d.trim().startsWith("connect-src ") &&
    d.trim().split(/\s+/).includes(`http://${host}:*`)));

// The address ?site= gives, tidied, when it names this page's origin or a
// loopback host over http(s); null otherwise.
function allowedSite(value) {
  let url;
  try {
    url = new URL(value);
  } catch (e) {
    return null;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return null;
  if (url.username || url.password || url.search || url.hash) return null;
  const own = overNetwork && url.origin === location.origin;
  if (!own && !loopback.includes(url.hostname)) return null;
  return (url.origin + url.pathname).replace(/\/+$/, "");
}

// The website the build fixed; else the folder the page is in (at a host's
// root, its origin); from disk, the game's own default.
function builtSite() {
  const meta = document.querySelector('meta[name="bgz-site"]');
  if (meta && meta.content) return meta.content;
  if (overNetwork) return new URL(".", location.href).href.replace(/\/+$/, "");
  return null;
}

// The game's --site argument for this page.
export function websiteArgs(params) {
  let site = builtSite();
  if (params.has("site")) {
    const asked = params.get("site");
    const allowed = allowedSite(asked);
    if (allowed) site = allowed;
    else sideNote("site-note", t("siteIgnored", asked, loopback.length > 0));
  }
  return site ? ["--site", site] : [];
}
