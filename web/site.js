// Where the page comes from and what it may reach: the game's website, the
// loading of the game (over the network or from disk) and the service
// worker that keeps the page for offline play. page.js calls
// window.bgzSite.
"use strict";
(function () {
  const overNetwork = location.protocol === "http:" || location.protocol === "https:";
  // The loopback hosts a ?site= may name besides the page's own origin (the
  // page's policy allows connections to these alone).
  const loopback = ["127.0.0.1", "localhost"];

  // A line in the page's side panel.
  function note(id, text) {
    let p = document.getElementById(id);
    if (!p) {
      p = document.createElement("p");
      p.id = id;
      p.className = "note";
      const side = document.getElementById("side");
      const status = document.getElementById("status");
      if (side && status && status.parentNode === side) side.insertBefore(p, status);
      else (side || document.body).appendChild(p);
    }
    p.textContent = text;
    p.hidden = false;
  }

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

  // The website the build fixed; else the folder the page is in (at a
  // host's root, its origin); from disk, the game's own default.
  function builtSite() {
    const meta = document.querySelector('meta[name="bgz-site"]');
    if (meta && meta.content) return meta.content;
    if (overNetwork) return new URL(".", location.href).href.replace(/\/+$/, "");
    return null;
  }

  // The game's --site argument for this page.
  function websiteArgs(params) {
    let site = builtSite();
    if (params.has("site")) {
      const asked = params.get("site");
      const allowed = allowedSite(asked);
      if (allowed) site = allowed;
      else note("site-note", `已忽略 ?site=${asked}:只接受本页所在网站或本机(127.0.0.1、localhost)的地址。`);
    }
    return site ? ["--site", site] : [];
  }

  function loadScript(src, onload, onerror) {
    const script = document.createElement("script");
    script.src = src;
    script.onload = onload;
    script.onerror = onerror;
    document.body.appendChild(script);
  }

  // The wasm, compiled as it streams in, its bytes counted on the way
  // (progress(loaded, total); total is what the server sent, compressed or
  // not). A server that does not call it wasm gets it compiled whole.
  async function instantiate(imports, progress) {
    const response = await fetch("game.wasm");
    if (!response.ok) throw new Error("game.wasm: " + response.status);
    const total = Number(response.headers.get("Content-Length")) || 0;
    let loaded = 0;
    const counted = new TransformStream({
      transform(chunk, out) {
        loaded += chunk.length;
        progress(loaded, total);
        out.enqueue(chunk);
      },
    });
    const streamed = new Response(response.body.pipeThrough(counted), { headers: { "Content-Type": "application/wasm" } });
    try {
      return await WebAssembly.instantiateStreaming(streamed, imports);
    } catch (e) {
      const bytes = await (await fetch("game.wasm")).arrayBuffer();
      return WebAssembly.instantiate(bytes, imports);
    }
  }

  // Starts game.js with its wasm: over the network the two come side by
  // side, from disk (where the browser fetches nothing) the wasm comes in a
  // script of its own first. how: { progress(loaded, total), loaded(),
  // failed() }.
  function loadGame(how) {
    if (overNetwork) {
      window.Module.instantiateWasm = (imports, receive) => {
        instantiate(imports, how.progress).then((r) => receive(r.instance, r.module), () => how.failed());
        return {};  // the exports come later, through receive
      };
      loadScript("game.js", how.loaded, how.failed);
      return;
    }
    loadScript("game-wasm.js", () => {
      const text = atob(window.bgzWasm);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      window.bgzWasm = null;
      window.Module.wasmBinary = bytes;
      loadScript("game.js", how.loaded, how.failed);
    }, how.failed);
  }

  // The service worker, once the page has loaded (its caching then costs
  // the server's 304s). A new build's worker takes over during a visit: the
  // page says the next start is the new build.
  if (overNetwork && "serviceWorker" in navigator) {
    const hadWorker = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (hadWorker) note("update-note", "新版本已下载:下次打开页面时使用。");
    });
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch(() => {});  // e.g. not a secure context
    });
  }

  window.bgzSite = { websiteArgs, loadGame };
})();
