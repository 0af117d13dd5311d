// The build's step that makes the built-in locomotive models: the files are written when the
// page is built (and served from memory by the development server), never kept in the tree.
import type { Plugin } from 'vite';

import { writeModels, type ModelFile } from './writeModels.ts';

export function locomotiveModels(): Plugin {
  let files: Promise<ModelFile[]> | null = null;
  const made = () => (files ??= writeModels());
  return {
    name: 'velmora-locomotive-models',
    async generateBundle() {
      for (const file of await made()) this.emitFile({ type: 'asset', fileName: file.fileName, source: file.bytes });
    },
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        void made().then((all) => {
          const file = all.find((f) => `/${f.fileName}` === request.url);
          if (!file) return next();
          response.setHeader('Content-Type', 'model/gltf-binary');
          response.end(file.bytes);
        }, next);
      });
    },
  };
}
