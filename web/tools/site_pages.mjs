// The pages the game opens on its website, for a site that serves the game
// from its own folder (the page's default website):
//   node web/tools/site_pages.mjs SITE_DIR VERSION FILE_VERSION PACKAGE_VERSION
// - bgz/data.txt, the update file: its first line is this build's version,
//   which announces nothing newer to this build;
// - bgz/down.html, the download page (key G), in Chinese: the page itself
//   and the packages `make package` builds, by their file names.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [siteDir, version, fileVersion, packageVersion] = process.argv.slice(2);
if (!siteDir || !version || !fileVersion || !packageVersion) {
  console.error("usage: node site_pages.mjs SITE_DIR VERSION FILE_VERSION PACKAGE_VERSION");
  process.exit(2);
}

// Writes a file only when its bytes change, so that its time stays.
function put(path, text) {
  if (existsSync(path) && readFileSync(path, "utf8") === text) return;
  writeFileSync(path, text);
}

const escape = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
const packages = [
  [`bgz-${fileVersion}-linux-x86_64.tar.gz`, "Linux(x86-64),解压后在终端里运行 bgz"],
  [`bgz_${packageVersion}_amd64.deb`, "Debian、Ubuntu(x86-64):sudo apt install ./文件名"],
  [`bgz-${fileVersion}-win64.zip`, "Windows(64 位),解压后运行 bgz.exe"],
];
const items = packages.map(([file, what]) =>
  `  <li><a href="${escape(encodeURIComponent(file))}">${escape(file)}</a>:${escape(what)}</li>`).join("\n");

const page = `<!doctype html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'">
<title>下载 新·蹦蹦怪盒子 ${escape(version)}</title>
<style>
  body { background: #000; color: #c0c0c0; font: 16px/1.6 sans-serif; max-width: 40rem; margin: 2rem auto; padding: 0 1rem; }
  h1 { color: #fff; font-size: 1.4rem; }
  a { color: #8cf; }
</style>
</head>
<body>
<h1>新·蹦蹦怪盒子 ${escape(version)}</h1>
<p><a href="../">在浏览器里玩</a>:不用下载,手机也能玩,打开过一次后离线也能玩。</p>
<h2>下载</h2>
<ul>
${items}
</ul>
<p>存档码在各个版本之间通用:在新版本的登录界面输入最近的存档码即可继续。</p>
</body>
</html>
`;

mkdirSync(join(siteDir, "bgz"), { recursive: true });
put(join(siteDir, "bgz/down.html"), page);
put(join(siteDir, "bgz/data.txt"), version + "\n");
